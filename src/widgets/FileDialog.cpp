#include "widgets/FileDialog.h"

#include "widgets/FileDialogTesting.h"

#include <QFileDialog>

#include <utility>

namespace {

FileDialog::Handler &handlerSlot()
{
    static FileDialog::Handler handler;
    return handler;
}

} // namespace

namespace FileDialog {

QString saveFileName(QWidget *parent, const QString &title, const QString &suggested, const QString &filter)
{
    if (handlerSlot())
        return handlerSlot()(Request{title, suggested, filter});
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setObjectName(QStringLiteral("dlgSpeichern"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

Handler setHandler(Handler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

} // namespace FileDialog
