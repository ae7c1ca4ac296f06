#include "shell/frmAbout.h"

#include "config-zelvano.h"
#include "shell/Application.h"
#include "shell/ShellText.h"
#include "system/CodePage.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"
#include "system/Registry.h"
#include "widgets/Desktop.h"
#include "widgets/MsgBox.h"
#include "widgets/Place.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr std::uint32_t kKeyAccess = 0x2003F;
// Serves both as the buffer's length and as the size announced to queryValue; the two must agree,
// or the query could write past the buffer.
constexpr std::uint32_t kValueRoom = 1024;

// The first place holds the full path of the program. The second, asked only when the first gives
// nothing, holds just its folder, to which StartSysInfo adds the file name.
const QString kSysInfoPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoPathValue = QStringLiteral("PATH");
const QString kSysInfoFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kSysInfoFolderValue = QStringLiteral("MSINFO");

// Closes the key on every way out, the raised error included.
class OpenKey
{
public:
    ~OpenKey()
    {
        // 0 stands for a key that was not opened, so a failed openKey leaves nothing to close.
        if (handle != 0)
            Registry::closeKey(handle);
    }
    // GetKeyValue hands this member to openKey to be filled, which puts the key under the
    // destructor's care at once.
    Registry::Handle handle = 0;
};

// Sets the text colour in the label's own palette, so the text stays black whatever colour the
// desktop theme gives to window text.
QLabel *blackLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setFixedSize(twips(6060), twips(4275));
    move(twips(2340), twips(1935));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    place(cmdOK, "cmdOK", twipsRect(4605, 3345, 1260, 345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    // A picture box with its sunken two-pixel border around the 32-pixel icon: 36 pixels.
    picIcon = new QLabel(this);
    place(picIcon, "picIcon", twipsRect(240, 240, 540, 540));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setPixmap(Application::appIcon().pixmap(32, 32));

    cmdSysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
    place(cmdSysInfo, "cmdSysInfo", twipsRect(4620, 3795, 1245, 345));
    // Enter presses whichever button has the focus; OK is the default only while it has it.
    cmdSysInfo->setAutoDefault(true);

    lblDescription = blackLabel(this);
    place(lblDescription, "lblDescription", twipsRect(1050, 1125, 4725, 1890));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblDisclaimer = blackLabel(this);
    place(lblDisclaimer, "lblDisclaimer", twipsRect(255, 3345, 4230, 825));
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long folder is shortened in its middle; the tool tip holds it whole.
    const QString files = ShellText::filesLine(ProgramFolder::shownPath(ProgramFolder::path(), QDir::homePath()));
    // Shortened by the label's own font and width, so place has to give the label its size before
    // this line.
    lblDisclaimer->setText(ShellText::Disclaimer + QLatin1Char('\n')
                           + lblDisclaimer->fontMetrics().elidedText(files, Qt::ElideMiddle, lblDisclaimer->width()));
    lblDisclaimer->setToolTip(ShellText::filesToolTip(ProgramFolder::path()));

    lblTitle = blackLabel(this);
    place(lblTitle, "lblTitle", twipsRect(1050, 240, 4725, 480));
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(16); // 12 points at 96 dpi, in pixels like the layout
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblVersion = new QLabel(this);
    place(lblVersion, "lblVersion", twipsRect(1050, 780, 4725, 225));

    // None of the labels takes the focus, which leaves the two buttons as the only stops for the
    // Tab key.
    for (QLabel *label : {picIcon, lblDescription, lblDisclaimer, lblTitle, lblVersion})
        label->setFocusPolicy(Qt::NoFocus);
    QWidget::setTabOrder(cmdOK, cmdSysInfo);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // The texts go in before keepTextsWhole runs, so that it finds title, version and description
    // already in their labels.
    load();
    keepTextsWhole(this);
    cmdOK->setFocus(Qt::OtherFocusReason);
}

void frmAbout::load()
{
    setWindowTitle(ShellText::aboutTitle());
    lblVersion->setText(ShellText::version());
    lblTitle->setText(AppInfo::AppTitle);
    lblDescription->setText(ShellText::description());
}

// The base class paints first, because the separator has to lie on top of the dialog's background.
void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The etched separator above the buttons: one grey row, and the two white rows
    // beginning at the row below it. A two-pixel pen would straddle its row and paint
    // over the grey one, so both are filled as rectangles, end points included.
    QPainter painter(this);
    const int right = twips(5880);
    // A QRect made from two points includes both corners. At 15 twips to a pixel this fills x 6 to
    // 392 in row 211, and the white rectangle below fills x 7 to 392 in rows 212 and 213.
    painter.fillRect(QRect(QPoint(twips(90), twips(3165)), QPoint(right, twips(3165))), QColor(128, 128, 128));
    painter.fillRect(QRect(QPoint(twips(105), twips(3180)), QPoint(right, twips(3180) + 1)), Qt::white);
}

// Tries the full path first and then the folder. The path from the first place goes to
// startProgram without a look at the disk; the one put together from the folder is checked for
// existence before.
void frmAbout::StartSysInfo()
{
    try {
        QString path;
        if (!GetKeyValue(Registry::HKEY_LOCAL_MACHINE, kSysInfoPathKey, kSysInfoPathValue, path)) {
            if (!GetKeyValue(Registry::HKEY_LOCAL_MACHINE, kSysInfoFolderKey, kSysInfoFolderValue, path)) {
                MsgBox::show(this, ShellText::SysInfoUnavailable);
                return;
            }
            // The registry gives only the folder here: a folder "X" becomes "X", the separator and
            // "MSINFO32.EXE".
            const QString program = path + QDir::separator() + QStringLiteral("MSINFO32.EXE");
            if (!FileService::exists(program)) {
                MsgBox::show(this, ShellText::SysInfoUnavailable);
                return;
            }
            path = program;
        }
        if (!Desktop::startProgram(path))
            MsgBox::show(this, ShellText::SysInfoUnavailable);
    } catch (...) {
        // Also catches the KeyValueError of an empty value, so an empty entry in the first place
        // ends the search without asking the second. No exception may leave this slot, as Qt's
        // event loop does not expect one.
        MsgBox::show(this, ShellText::SysInfoUnavailable);
    }
}

// Reads one value as text. It returns false with KeyVal emptied when the key or the value cannot
// be read, and throws KeyValueError when the value has no bytes at all.
bool frmAbout::GetKeyValue(const std::uint32_t &KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                           QString &KeyVal)
{
    // Closes the key on both early returns, at the end and when the error is thrown.
    OpenKey key;
    if (Registry::openKey(KeyRoot, KeyName, 0, kKeyAccess, key.handle) != Registry::Success) {
        KeyVal.clear();
        return false;
    }

    QByteArray buffer(static_cast<int>(kValueRoom), '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes the value takes; the
    // code below relies on the second meaning.
    std::uint32_t size = kValueRoom;
    std::uint32_t type = 0;
    if (Registry::queryValue(key.handle, SubKeyRef, type, buffer, size) != Registry::Success) {
        KeyVal.clear();
        return false;
    }

    // Has to come before the next step, which looks at the byte at size - 1 and would reach index
    // -1 for a size of 0.
    if (size == 0)
        throw KeyValueError("registry value of size 0");
    // Text may be stored with or without a closing zero byte, and one such byte is dropped: "abc"
    // with it has size 4 and keeps 3 bytes, without it size 3 and keeps all 3.
    const int kept = buffer.at(static_cast<int>(size) - 1) == '\0' ? static_cast<int>(size) - 1
                                                                   : static_cast<int>(size);
    const QString text = CodePage::toUnicode(buffer.left(kept));

    if (type == Registry::TypeText) {
        KeyVal = text;
    } else if (type == Registry::TypeDword) {
        // The value's four bytes come lowest first; the text shows the highest first.
        QString digits;
        // Each byte gives two hex digits, padded with a zero. The bytes 2A 00 00 00 are read from
        // the last to the first and give "0000002a".
        for (int i = 3; i >= 0; --i)
            digits += QStringLiteral("%1").arg(static_cast<unsigned char>(buffer.at(i)), 2, 16, QLatin1Char('0'));
        // Only the digits are turned to upper case, the prefix is not: the example above becomes
        // "&h0000002A".
        KeyVal = QStringLiteral("&h") + digits.toUpper();
    }
    return true;
}
