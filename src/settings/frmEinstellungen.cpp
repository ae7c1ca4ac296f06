#include "settings/frmEinstellungen.h"

#include "model/RunState.h"
#include "settings/OptionsFile.h"
#include "settings/SettingsText.h"
#include "widgets/LabelledComboBox.h"
#include "widgets/MsgBox.h"
#include "widgets/Place.h"
#include "widgets/ScreenRoom.h"
#include "widgets/SelectAllLineEdit.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// One line of the timeout list: the text the user sees, in Latin-1, and the number kept in the run
// state and the options file.
struct TimeoutEntry {
    const char *text;
    std::int32_t value;
};

// The order here is the order in the combo box, and kFallbackEntry is an index into it: an entry
// inserted before "normal (ISDN)" must move that index as well.
const std::array<TimeoutEntry, 5> kTimeouts = {{
    {"sehr kurz (LAN)", 1000000},
    {"kurz (DSL)", 2000000},
    {"normal (ISDN)", 4000000},
    {"lang (Modem)", 6000000},
    {"sehr lang (langsames Modem)", 8000000},
}};
// Index 2, counted from 0, is "normal (ISDN)" with 4000000.
constexpr int kFallbackEntry = 2;

} // namespace

frmEinstellungen::frmEinstellungen(RunState &runState, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , state(runState)
{
    setObjectName(QStringLiteral("frmEinstellungen"));
    setWindowTitle(SettingsText::DialogTitle);
    setFixedSize(twips(6000), twips(2940));
    // Where the dialog has always opened, unless a small or scaled screen leaves too little room below.
    const QRect room = screenRoom(this);
    move(std::max(room.left(), std::min(twips(2760), room.right() + 1 - width())),
         std::max(room.top(), std::min(twips(3750), room.bottom() + 1 - height())));

    txtProxy = new SelectAllLineEdit(this);
    place(txtProxy, "txtProxy", twipsRect(1080, 120, 3255, 285));
    txtPort = new SelectAllLineEdit(this);
    place(txtPort, "txtPort", twipsRect(1080, 480, 855, 285));
    comboTimeout = new LabelledComboBox(this);
    place(comboTimeout, "comboTimeout", twipsRect(120, 1320, 2775, 315));
    comboTimeout->setEditable(false);
    comboAdressvergleich = new LabelledComboBox(this);
    place(comboAdressvergleich, "comboAdressvergleich", twipsRect(120, 1755, 2775, 315));
    comboAdressvergleich->setEditable(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    place(OKButton, "OKButton", twipsRect(4680, 120, 1215, 375));
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    place(CancelButton, "CancelButton", twipsRect(4680, 600, 1215, 375));
    // Neither button answers Enter; a dialog would otherwise make the focused one the default.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    auto *lblTimeout = new QLabel(QStringLiteral("Timeout einstellen"), this);
    place(lblTimeout, "lblTimeout", twipsRect(3000, 1395, 1455, 255));
    auto *lblProxy = new QLabel(QStringLiteral("Proxyserver"), this);
    place(lblProxy, "lblProxy", twipsRect(120, 135, 975, 255));
    auto *lblPort = new QLabel(QStringLiteral("Port"), this);
    place(lblPort, "lblPort", twipsRect(120, 480, 375, 255));
    auto *lblAdressvergleich = new QLabel(SettingsText::MatchLabel, this);
    place(lblAdressvergleich, "lblAdressvergleich", twipsRect(3000, 1830, 1455, 255));
    auto *lblAdressvergleichHinweis = new QLabel(SettingsText::MatchNote, this);
    lblAdressvergleichHinweis->setWordWrap(true);
    lblAdressvergleichHinweis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblAdressvergleichHinweis, "lblAdressvergleichHinweis", twipsRect(120, 2160, 5760, 660));
    // Screen readers name each field by the label beside it.
    lblTimeout->setBuddy(comboTimeout);
    comboTimeout->setAccessibleName(lblTimeout->text());
    lblProxy->setBuddy(txtProxy);
    txtProxy->setAccessibleName(lblProxy->text());
    lblPort->setBuddy(txtPort);
    txtPort->setAccessibleName(lblPort->text());
    lblAdressvergleich->setBuddy(comboAdressvergleich);
    comboAdressvergleich->setAccessibleName(QString(SettingsText::MatchLabel).remove(QLatin1Char('&')));
    comboAdressvergleich->setAccessibleDescription(SettingsText::MatchNote);

    setTabOrder(txtProxy, txtPort);
    setTabOrder(txtPort, comboTimeout);
    setTabOrder(comboTimeout, comboAdressvergleich);
    setTabOrder(comboAdressvergleich, OKButton);
    setTabOrder(OKButton, CancelButton);

    for (const TimeoutEntry &entry : kTimeouts)
        comboTimeout->addItem(QString::fromLatin1(entry.text), QVariant::fromValue<int>(entry.value));
    comboTimeout->setCurrentIndex(kFallbackEntry);
    for (int i = 0; i < static_cast<int>(kTimeouts.size()); ++i) {
        if (state.SockTimeOut == kTimeouts[static_cast<size_t>(i)].value)
            comboTimeout->setCurrentIndex(i);
    }
    const std::pair<const QString &, AddressScope> scopes[] = {
        {SettingsText::MatchSubdomains, AddressScope::DomainWithSubdomains},
        {SettingsText::MatchDomainOnly, AddressScope::DomainOnly},
        {SettingsText::MatchExact, AddressScope::ExactAddress},
    };
    for (const auto &[text, scope] : scopes) {
        comboAdressvergleich->addItem(text, QVariant::fromValue(static_cast<int>(scope)));
        if (scope == state.MatchScope)
            comboAdressvergleich->setCurrentIndex(comboAdressvergleich->count() - 1);
    }
    keepTextsWhole(this);
    txtProxy->setText(state.ProxyServer);
    txtPort->setText(state.ProxyPort);
    txtProxy->focusAndSelectAll();

    connect(OKButton, &QPushButton::clicked, this, &frmEinstellungen::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmEinstellungen::Save_Options()
{
    return OptionsFile::save(comboTimeout->currentData().toInt(), OptionsFormat::withoutBlanks(txtProxy->text()),
                             OptionsFormat::withoutBlanks(txtPort->text()), chosenScope());
}

AddressScope frmEinstellungen::chosenScope() const
{
    return static_cast<AddressScope>(comboAdressvergleich->currentData().toInt());
}

void frmEinstellungen::okClicked()
{
    // " 8080 " is the port 8080 to the user, as blanks around the timeout are in the file.
    state.ProxyServer = OptionsFormat::withoutBlanks(txtProxy->text());
    state.ProxyPort = OptionsFormat::withoutBlanks(txtPort->text());
    state.SockTimeOut = comboTimeout->currentData().toInt();
    state.MatchScope = chosenScope();
    // The new settings are in force either way; the user must know they will not outlive the program.
    if (!Save_Options())
        MsgBox::show(this, SettingsText::SaveFailed);
    accept();
}

// QDialog's own handling would press a default button on Enter and reject the dialog on Escape, so
// these keys must not reach the base class.
void frmEinstellungen::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape press no button and do not close the dialog.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An accepted event is not passed on to a parent widget either.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
