#include "settings/frmBegriffsliste.h"

#include "settings/SettingsText.h"
#include "settings/TermListFile.h"
#include "widgets/MsgBox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>

namespace {

// The label's text without its access key's "&", as a screen reader names the field.
QString spokenName(const QString &label)
{
    return QString(label).remove(QLatin1Char('&'));
}

QPlainTextEdit *listField(const char *name, const QString &label, QLayout *into, QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setTabChangesFocus(true);
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    caption->setBuddy(field);
    field->setAccessibleName(spokenName(label));
    into->addWidget(caption);
    into->addWidget(field);
    return field;
}

// Puts the cursor at the start of line (from 1) of field and the focus there.
void pointAt(QPlainTextEdit *field, int line)
{
    QTextCursor cursor(field->document()->findBlockByNumber(line - 1));
    field->setTextCursor(cursor);
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace

frmBegriffsliste::frmBegriffsliste(const TermList &list, bool mayStart, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBegriffsliste"));
    setWindowTitle(SettingsText::TermListTitle);
    auto *layout = new QVBoxLayout(this);
    txtBegriffe = listField("txtBegriffe", SettingsText::TermsLabel, layout, this);
    txtAdressen = listField("txtAdressen", SettingsText::AddressesLabel, layout, this);

    auto *pauseRow = new QHBoxLayout;
    auto *pauseCaption = new QLabel(SettingsText::PauseLabel, this);
    spinPause = new QSpinBox(this);
    spinPause->setObjectName(QStringLiteral("spinPause"));
    spinPause->setRange(TermListFormat::kMinPause, TermListFormat::kMaxPause);
    spinPause->setSuffix(SettingsText::PauseSuffix);
    pauseCaption->setBuddy(spinPause);
    spinPause->setAccessibleName(spokenName(SettingsText::PauseLabel));
    pauseRow->addWidget(pauseCaption);
    pauseRow->addWidget(spinPause);
    pauseRow->addStretch();
    layout->addLayout(pauseRow);

    auto *uses = new QLabel(SettingsText::TermListUses, this);
    uses->setObjectName(QStringLiteral("lblHauptfenster"));
    uses->setWordWrap(true);
    layout->addWidget(uses);

    auto *buttons = new QHBoxLayout;
    butListeStarten = new QPushButton(SettingsText::StartList, this);
    butListeStarten->setObjectName(QStringLiteral("butListeStarten"));
    butListeStarten->setEnabled(mayStart);
    butSpeichern = new QPushButton(SettingsText::SaveList, this);
    butSpeichern->setObjectName(QStringLiteral("butSpeichern"));
    butAbbrechen = new QPushButton(SettingsText::Cancel, this);
    butAbbrechen->setObjectName(QStringLiteral("butAbbrechen"));
    buttons->addStretch();
    buttons->addWidget(butListeStarten);
    buttons->addWidget(butSpeichern);
    buttons->addWidget(butAbbrechen);
    layout->addLayout(buttons);
    (mayStart ? butListeStarten : butSpeichern)->setDefault(true);

    connect(butListeStarten, &QPushButton::clicked, this, &frmBegriffsliste::startClicked);
    connect(butSpeichern, &QPushButton::clicked, this, &frmBegriffsliste::saveClicked);
    connect(butAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    showList(list);
    txtBegriffe->setFocus(Qt::OtherFocusReason);
}

void frmBegriffsliste::showList(const TermList &list)
{
    txtBegriffe->setPlainText(list.terms.join(QLatin1Char('\n')));
    txtAdressen->setPlainText(list.addresses.join(QLatin1Char('\n')));
    spinPause->setValue(list.pauseSeconds);
}

std::optional<TermList> frmBegriffsliste::fieldsChecked(bool forStart)
{
    TermList list;
    list.pauseSeconds = spinPause->value();
    const auto tell = [this](QPlainTextEdit *field, const QString &name, int line, const QString &what) {
        MsgBox::show(this, SettingsText::ListLineProblem.arg(name, QString::number(line), what));
        pointAt(field, line);
    };
    const QStringList termLines = txtBegriffe->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < termLines.size(); ++i) {
        const QString term = termLines[i].trimmed();
        if (term.isEmpty())
            continue;
        const QString why = list.terms.size() == TermListFormat::kMaxTerms ? SettingsText::TooManyTerms
                                                                           : TermListFormat::termProblem(term);
        if (!why.isEmpty()) {
            tell(txtBegriffe, SettingsText::TermsField, i + 1, why);
            return std::nullopt;
        }
        list.terms << term;
    }
    const QStringList addressLines = txtAdressen->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < addressLines.size(); ++i) {
        const QString address = addressLines[i].trimmed();
        if (address.isEmpty())
            continue;
        const QString why = list.addresses.size() == TermListFormat::kMaxAddresses
                                ? SettingsText::TooManyAddresses
                                : TermListFormat::addressProblem(address);
        if (!why.isEmpty()) {
            tell(txtAdressen, SettingsText::AddressesField, i + 1, why);
            return std::nullopt;
        }
        list.addresses << address;
    }
    if (list.terms.isEmpty() && forStart) {
        MsgBox::show(this, SettingsText::ListNoTerm);
        pointAt(txtBegriffe, 1);
        return std::nullopt;
    }
    if (!list.terms.isEmpty() && list.addresses.isEmpty()) {
        tell(txtAdressen, SettingsText::AddressesField, 1, SettingsText::OwnAddressMissing);
        return std::nullopt;
    }
    return list;
}

void frmBegriffsliste::saveClicked()
{
    const std::optional<TermList> list = fieldsChecked(false);
    if (!list)
        return;
    const QString message = TermListFile::savedMessage(TermListFile::save(*list));
    if (!message.isEmpty()) {
        // The user's entries stay in the fields.
        MsgBox::show(this, message);
        return;
    }
    checked = *list;
    accept();
}

void frmBegriffsliste::startClicked()
{
    const std::optional<TermList> list = fieldsChecked(true);
    if (!list)
        return;
    // The list runs whether or not it could be kept; the user is told.
    const QString message = TermListFile::savedMessage(TermListFile::save(*list));
    if (!message.isEmpty())
        MsgBox::show(this, message);
    checked = *list;
    done(StartRequested);
}
