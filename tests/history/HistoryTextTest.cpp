/*
 * Fixes the wording of the messages about a history that cannot be saved, one case for each
 * HistoryText function called. Each case pairs the text built for kFile with the full German
 * sentence, and the Wording suite from the support folder takes the pairs.
 */
#include "history/HistoryText.h"
#include "support/Wording.h"

namespace {

// The path is only put into sentences; no file is opened here. The expected texts spell it out
// instead of using this constant, so a change here has to be made in each of them.
const QString kFile = QStringLiteral("/home/anna/.local/share/zelvano-tavolin/verlauf.sqlite");

// WriteFailed takes a second text and sets it in brackets as it comes, so an English message from
// SQLite stays English inside the German sentence.
INSTANTIATE_TEST_SUITE_P(
    HistoryText, Wording,
    ::testing::Values(
        WordingCase{"NotAFile", HistoryText::notAFile(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite ist "
                    "keine gewöhnliche Datei, sondern eine Verknüpfung, ein Ordner oder etwas anderes; es bleibt, wie "
                    "es ist."},
        WordingCase{"CannotCreate", HistoryText::cannotCreate(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite "
                    "kann nicht angelegt werden."},
        WordingCase{"ReadOnly", HistoryText::readOnly(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite ist "
                    "schreibgeschützt."},
        WordingCase{"Locked", HistoryText::locked(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite ist "
                    "von einem anderen Programm gesperrt."},
        WordingCase{"Damaged", HistoryText::damaged(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite ist "
                    "beschädigt oder keine Verlaufsdatenbank."},
        WordingCase{"Newer", HistoryText::newer(kFile),
                    "Verlauf kann nicht gespeichert werden: /home/anna/.local/share/zelvano-tavolin/verlauf.sqlite "
                    "stammt von einer neueren Programmversion."},
        WordingCase{"WriteFailed", HistoryText::writeFailed(kFile, QStringLiteral("database or disk is full")),
                    "Verlauf kann nicht gespeichert werden: Fehler beim Schreiben in "
                    "/home/anna/.local/share/zelvano-tavolin/verlauf.sqlite (database or disk is full)."}),
    RowName());

} // namespace
