// Linked into tests_fonts alone: before the application starts, fontconfig is pointed at the
// system's configuration without the Liberation fonts, and the fit test expects their stand-in.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool withoutLiberation = [] {
    qputenv("FONTCONFIG_FILE", QByteArray(ZLV_WITHOUT_LIBERATION_CONF));
    qputenv("ZLV_EXPECTED_FACE", QByteArray("DejaVu Sans"));
    return true;
}();

} // namespace
