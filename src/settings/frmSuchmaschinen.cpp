#include "settings/frmSuchmaschinen.h"

#include "model/RunState.h"
#include "settings/EnginesFile.h"
#include "settings/EnginesFormat.h"
#include "settings/SettingsText.h"
#include "widgets/LabelledComboBox.h"
#include "widgets/MsgBox.h"
#include "widgets/ScreenRoom.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Builds the object names of the row widgets. Pages count from 1, so p == 0 can mean "no page":
// named("txtName", 3) gives "txtName3", and named("txtSeite", 3, 2) gives "txtSeite3_2".
QString named(const char *stem, int e, int p = 0)
{
    return p == 0 ? QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(e)
                  : QStringLiteral("%1%2_%3").arg(QLatin1String(stem)).arg(e).arg(p);
}

QString withoutAccessKey(const QString &label)
{
    return QString(label).remove(QLatin1Char('&'));
}

} // namespace

frmSuchmaschinen::frmSuchmaschinen(RunState &runState, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , state(runState)
{
    setObjectName(QStringLiteral("frmSuchmaschinen"));
    setWindowTitle(SettingsText::EnginesTitle);
    // On a small or scaled screen the rows scroll: the dialog never reaches past the screen.
    setFixedSize(sizeOnScreen(this, QSize(twips(11700), twips(8100))));

    auto *rowsWidget = new QWidget;
    rowsWidget->setObjectName(QStringLiteral("engineRows"));
    auto *rowsLayout = new QVBoxLayout(rowsWidget);
    for (int e = 1; e <= kEngineCount; ++e) {
        RowFields &row = fields[size_t(e - 1)];
        auto *frame = new QGroupBox(SettingsText::EngineHeading.arg(e), rowsWidget);
        frame->setObjectName(named("fraSuchmaschine", e));
        auto *grid = new QGridLayout(frame);

        auto *lblName = new QLabel(SettingsText::NameLabel, frame);
        lblName->setObjectName(named("lblName", e));
        row.name = new QLineEdit(frame);
        row.name->setObjectName(named("txtName", e));
        // Every row has the same labels: the name says which row a field belongs to.
        row.name->setAccessibleName(SettingsText::engineField(e, SettingsText::NameLabel));
        lblName->setBuddy(row.name);
        auto *lblCharset = new QLabel(SettingsText::CharsetLabel, frame);
        lblCharset->setObjectName(named("lblZeichensatz", e));
        row.charset = new LabelledComboBox(frame);
        row.charset->setObjectName(named("comboZeichensatz", e));
        row.charset->setAccessibleName(SettingsText::engineField(e, SettingsText::CharsetLabel));
        row.charset->setEditable(false);
        for (const TermCharset charset : {TermCharset::Windows1252, TermCharset::Utf8})
            row.charset->addItem(EnginesFormat::charsetName(charset), QVariant::fromValue(static_cast<int>(charset)));
        lblCharset->setBuddy(row.charset);
        grid->addWidget(lblName, 0, 0);
        grid->addWidget(row.name, 0, 1);
        grid->addWidget(lblCharset, 0, 2);
        grid->addWidget(row.charset, 0, 3);

        for (int p = 1; p <= kMaxPages; ++p) {
            auto *lblPage = new QLabel(SettingsText::PageLabel.arg(p), frame);
            lblPage->setObjectName(named("lblSeite", e, p));
            QLineEdit *&page = row.pages[size_t(p - 1)];
            page = new QLineEdit(frame);
            page->setObjectName(named("txtSeite", e, p));
            page->setAccessibleName(SettingsText::engineField(e, SettingsText::PageLabel.arg(p)));
            lblPage->setBuddy(page);
            grid->addWidget(lblPage, p, 0);
            grid->addWidget(page, p, 1, 1, 3);
        }

        struct RuleField {
            QLineEdit *&field;
            const char *labelStem;
            const char *fieldStem;
            const QString &label;
            const QString &hint;
        };
        const RuleField ruleFields[] = {
            {row.result, "lblErgebnis", "txtErgebnis", SettingsText::ResultLabel, SettingsText::ResultHint},
            {row.skip, "lblAuslassen", "txtAuslassen", SettingsText::SkipLabel, SettingsText::SkipHint},
            {row.noResults, "lblKeineErgebnisse", "txtKeineErgebnisse", SettingsText::NoResultsLabel,
             SettingsText::NoResultsHint},
        };
        int line = kMaxPages + 1;
        for (const RuleField &rule : ruleFields) {
            auto *label = new QLabel(rule.label, frame);
            label->setObjectName(named(rule.labelStem, e));
            rule.field = new QLineEdit(frame);
            rule.field->setObjectName(named(rule.fieldStem, e));
            rule.field->setAccessibleName(SettingsText::engineField(e, withoutAccessKey(rule.label)));
            rule.field->setAccessibleDescription(rule.hint);
            rule.field->setToolTip(rule.hint);
            label->setBuddy(rule.field);
            grid->addWidget(label, line, 0);
            grid->addWidget(rule.field, line, 1, 1, 3);
            ++line;
        }
        grid->setColumnStretch(1, 1);
        rowsLayout->addWidget(frame);
    }

    // Before the rows, so that a screen reader meets it first too.
    auto *lblSelektoren = new QLabel(SettingsText::SelectorForms, this);
    lblSelektoren->setObjectName(QStringLiteral("lblSelektoren"));
    lblSelektoren->setWordWrap(true);
    lblSelektoren->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrEngines = new QScrollArea(this);
    scrEngines->setObjectName(QStringLiteral("scrEngines"));
    scrEngines->setWidgetResizable(true);
    scrEngines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrEngines->setWidget(rowsWidget);
    // Each access key is every row's: pressed again, it goes on to the next row, which must come into view.
    connect(qApp, &QApplication::focusChanged, this, [this, rowsWidget](QWidget *, QWidget *now) {
        if (now && rowsWidget->isAncestorOf(now))
            scrEngines->ensureWidgetVisible(now);
    });

    // German texts on our own buttons: Qt's standard buttons would speak the system's language.
    OKButton = new QPushButton(SettingsText::Ok, this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(SettingsText::Cancel, this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    StandardButton = new QPushButton(SettingsText::Standard, this);
    StandardButton->setObjectName(QStringLiteral("StandardButton"));
    TodayButton = new QPushButton(SettingsText::TodaysEngines, this);
    TodayButton->setObjectName(QStringLiteral("TodayButton"));
    // The column of buttons is as wide as its longest text needs, between the button's margins
    // and frames, with room to spare on either side.
    const int buttonMargins = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, TodayButton)
                              + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, TodayButton);
    const int buttonWidth = std::max(
        twips(1215),
        TodayButton->fontMetrics().horizontalAdvance(SettingsText::TodaysEngines) + buttonMargins + twips(240));
    for (QPushButton *button : {OKButton, CancelButton, StandardButton, TodayButton}) {
        button->setFixedSize(buttonWidth, twips(375));
        button->setAutoDefault(false);
    }
    // Enter presses OK wherever the focus is; Escape is the dialog's own Abbrechen.
    OKButton->setDefault(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addSpacing(twips(240));
    buttons->addWidget(StandardButton);
    buttons->addWidget(TodayButton);
    buttons->addStretch(1);
    auto *fieldsColumn = new QVBoxLayout;
    fieldsColumn->addWidget(lblSelektoren);
    fieldsColumn->addWidget(scrEngines, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fieldsColumn, 1);
    layout->addLayout(buttons);

    showRows(catalogueEngines(state));
    fields[0].name->setFocus(Qt::OtherFocusReason);

    connect(OKButton, &QPushButton::clicked, this, &frmSuchmaschinen::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(StandardButton, &QPushButton::clicked, this, [this] { showRows(builtInEngines()); });
    connect(TodayButton, &QPushButton::clicked, this, [this] { showRows(todaysEngines()); });
}

EngineDefinitions frmSuchmaschinen::todaysEngines()
{
    // The example the package installs as documentation is the one source of these rows.
    QFile example(QStringLiteral(":/zelvano/suchmaschinen-beispiel.ini"));
    if (!example.open(QIODevice::ReadOnly))
        return builtInEngines();
    return EnginesFormat::parseEngines(example.readAll(), builtInEngines()).engines;
}

void frmSuchmaschinen::showRows(const EngineDefinitions &engines)
{
    for (int e = 1; e <= kEngineCount; ++e) {
        const EngineDefinition &engine = engines[size_t(e - 1)];
        RowFields &row = fields[size_t(e - 1)];
        row.name->setText(engine.name);
        row.name->setCursorPosition(0);
        row.charset->setCurrentIndex(engine.charset == TermCharset::Utf8 ? 1 : 0);
        for (int p = 1; p <= kMaxPages; ++p) {
            row.pages[size_t(p - 1)]->setText(engine.pages[size_t(p - 1)]);
            row.pages[size_t(p - 1)]->setCursorPosition(0);
        }
        row.result->setText(engine.rule.result);
        row.skip->setText(engine.rule.skip);
        row.noResults->setText(engine.rule.noResults);
        for (QLineEdit *field : {row.result, row.skip, row.noResults})
            field->setCursorPosition(0);
    }
}

EngineDefinitions frmSuchmaschinen::rows() const
{
    EngineDefinitions engines;
    for (int e = 1; e <= kEngineCount; ++e) {
        const RowFields &row = fields[size_t(e - 1)];
        EngineDefinition &engine = engines[size_t(e - 1)];
        engine.name = row.name->text();
        engine.charset = static_cast<TermCharset>(row.charset->currentData().toInt());
        for (int p = 1; p <= kMaxPages; ++p)
            engine.pages[size_t(p - 1)] = row.pages[size_t(p - 1)]->text();
        engine.rule.result = row.result->text();
        engine.rule.skip = row.skip->text();
        engine.rule.noResults = row.noResults->text();
    }
    return engines;
}

bool frmSuchmaschinen::findProblem(QLineEdit *&field, QString &message) const
{
    for (int e = 1; e <= kEngineCount; ++e) {
        const RowFields &row = fields[size_t(e - 1)];
        if (const auto problem = EnginesFormat::nameProblem(row.name->text())) {
            field = row.name;
            message = SettingsText::RowProblem.arg(QString::number(e), *problem);
            return true;
        }
        for (int p = 1; p <= kMaxPages; ++p) {
            QLineEdit *page = row.pages[size_t(p - 1)];
            if (const auto problem = EnginesFormat::addressProblem(page->text())) {
                field = page;
                message = SettingsText::RowPageProblem.arg(QString::number(e), QString::number(p), *problem);
                return true;
            }
        }
        const std::pair<QLineEdit *, const QString &> rule[] = {
            {row.result, SettingsText::ResultLabel},
            {row.skip, SettingsText::SkipLabel},
            {row.noResults, SettingsText::NoResultsLabel},
        };
        for (const auto &[selector, label] : rule) {
            if (const auto problem = EnginesFormat::selectorProblem(selector->text())) {
                field = selector;
                message = SettingsText::RowFieldProblem.arg(QString::number(e), withoutAccessKey(label), *problem);
                return true;
            }
        }
    }
    return false;
}

void frmSuchmaschinen::okClicked()
{
    QLineEdit *wrong = nullptr;
    QString message;
    if (findProblem(wrong, message)) {
        MsgBox::show(this, message);
        scrEngines->ensureWidgetVisible(wrong);
        wrong->setFocus(Qt::OtherFocusReason);
        wrong->selectAll();
        return;
    }
    const EngineDefinitions engines = withBuiltInWayKept(rows());
    FillEngineCatalogue(state, engines);
    // The rows are in force either way; the user must know when they will not outlive the program.
    switch (EnginesFile::save(engines)) {
    case EnginesFile::Saved::Yes:
        break;
    case EnginesFile::Saved::NotAFile:
        MsgBox::show(this, SettingsText::EnginesNotAFile.arg(EnginesFile::path()));
        break;
    case EnginesFile::Saved::ReadOnly:
        MsgBox::show(this, SettingsText::EnginesReadOnly.arg(EnginesFile::path()));
        break;
    case EnginesFile::Saved::Failed:
        MsgBox::show(this, SettingsText::EnginesSaveFailed.arg(EnginesFile::path()));
        break;
    }
    accept();
}
