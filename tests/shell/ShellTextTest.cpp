#include "config-zelvano.h"
#include "shell/ShellText.h"
#include "support/Wording.h"

namespace {

// The maker's host and mail are build settings (www.zelvano.de and info@zelvano.de by default).
INSTANTIATE_TEST_SUITE_P(
    ShellText, Wording,
    ::testing::Values(
        WordingCase{"Ready", ShellText::Ready, "Bereit"},
        WordingCase{"EnginesMenu", ShellText::EnginesMenu, "&Suchmaschinen ..."},
        WordingCase{"WithAccessKey", ShellText::withAccessKey(QStringLiteral("Ergebnisse exportieren ..."), u'x'),
                    "Ergebnisse e&xportieren ..."},
        WordingCase{"TodaysEnginesNotice", ShellText::TodaysEnginesNotice,
                    "Die eingebauten Suchmaschinen antworten nicht mehr; heutige unter Datei → Suchmaschinen ..."},
        WordingCase{"GridName", ShellText::GridName, "Ergebnisse"},
        WordingCase{"PageColumn", ShellText::pageColumn(3), "Seite 3"},
        WordingCase{"LinkToolTip", ShellText::LinkToolTip, "Klicken Sie hier, um zu Zelvano zu kommen"},
        WordingCase{"MakerLink", ShellText::makerLink(), ZLV_MAKER_HOST " - alle Infos zur Optimierung Ihrer Website"},
        WordingCase{"AboutTitle", ShellText::aboutTitle(), "Info zu Zelvano Tavolin"},
        WordingCase{"Version", ShellText::version(), "Version 0.7.2"},
        WordingCase{"Description", ShellText::description(),
                    "Zelvano Tavolin ermittelt die Position beliebiger Seiten in den wichtigsten deutschen "
                    "Suchmaschinen.\n\n\n\n\nhttp://" ZLV_MAKER_HOST "\n" ZLV_MAKER_MAIL},
        WordingCase{"Disclaimer", ShellText::Disclaimer,
                    "© Zelvano. Alle Rechte vorbehalten.\nDie Nutzung erfolgt ohne Gewähr."},
        WordingCase{"FilesLine", ShellText::filesLine(QStringLiteral("~/.local/share/zelvano-tavolin")),
                    "Dateien: ~/.local/share/zelvano-tavolin"},
        WordingCase{"FilesToolTip", ShellText::filesToolTip(QStringLiteral("/srv/zelvano")),
                    "Optionen und gespeicherte Seiten liegen in /srv/zelvano"},
        WordingCase{"SysInfoUnavailable", ShellText::SysInfoUnavailable,
                    "Systeminformationen sind momentan nicht verfügbar"},
        WordingCase{"HeadlessSeeHelp", ShellText::HeadlessSeeHelp, "Mehr dazu: zelvano-tavolin --help"},
        WordingCase{"HeadlessUnknownArgument", ShellText::headlessUnknownArgument(QStringLiteral("-x")),
                    "Unbekannte Angabe: -x"},
        WordingCase{"HeadlessValueMissing", ShellText::headlessValueMissing(QStringLiteral("--adresse")),
                    "Nach --adresse fehlt der Wert."},
        WordingCase{"HeadlessAddressMissing", ShellText::HeadlessAddressMissing,
                    "Es fehlt die Adresse (--adresse ADRESSE)."},
        WordingCase{"HeadlessTermMissing", ShellText::HeadlessTermMissing,
                    "Es fehlt der Suchbegriff (--begriff BEGRIFF)."},
        WordingCase{"HeadlessPagesInvalid", ShellText::HeadlessPagesInvalid, "--seiten nimmt eine Zahl von 1 bis 5."},
        WordingCase{"HeadlessWaitInvalid", ShellText::HeadlessWaitInvalid,
                    "--warten nimmt eine Zahl von Sekunden von 0 bis 86400."},
        WordingCase{"HeadlessWaiting", ShellText::headlessWaiting(QStringLiteral("/p/verlauf.sqlite.lock")),
                    "Ein anderer Lauf schreibt gerade in den Verlauf (/p/verlauf.sqlite.lock); es wird gewartet ..."},
        WordingCase{"HeadlessBusy", ShellText::headlessBusy(QStringLiteral("/p/verlauf.sqlite.lock"), 300),
                    "Ein anderer Lauf schreibt noch in den Verlauf (/p/verlauf.sqlite.lock); nach 300 Sekunden Warten "
                    "abgebrochen."},
        WordingCase{"HeadlessNoLock", ShellText::headlessNoLock(QStringLiteral("/p/verlauf.sqlite.lock")),
                    "Die Sperrdatei /p/verlauf.sqlite.lock kann nicht angelegt werden."},
        WordingCase{"HeadlessWhy", ShellText::headlessWhy(QStringLiteral("keine Antwort"), QStringLiteral("HTTP 503")),
                    "keine Antwort (HTTP 503)"},
        WordingCase{"HeadlessWhyWithoutReason", ShellText::headlessWhy(QStringLiteral("keine Antwort"), QString()),
                    "keine Antwort"}),
    RowName());

// The list of terms in the window and without it.
INSTANTIATE_TEST_SUITE_P(
    TermListText, Wording,
    ::testing::Values(WordingCase{"TermListMenu", ShellText::TermListMenu, "Begriffs&liste ..."},
                      WordingCase{"ListStep", ShellText::listStep(3, 12), "Begriff 3 von 12"},
                      WordingCase{"HeadlessListEmpty", ShellText::HeadlessListEmpty,
                                  "Die Begriffsliste %1 enthält keinen Suchbegriff."},
                      WordingCase{"HeadlessListTerm", ShellText::headlessListTerm(2, 3, QStringLiteral("gartenbau")),
                                  "Begriff 2 von 3: gartenbau"}),
    RowName());

} // namespace
