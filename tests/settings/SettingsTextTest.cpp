#include "settings/SettingsText.h"
#include "support/Wording.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    SettingsText, Wording,
    ::testing::Values(
        WordingCase{"LoadFailed", SettingsText::LoadFailed,
                    "Konnte Optionen nicht laden. Es werden die Standardwerte verwendet."},
        WordingCase{"SaveFailed", SettingsText::SaveFailed, "Die Einstellungen konnten nicht gespeichert werden."},
        WordingCase{"DialogTitle", SettingsText::DialogTitle, "Tavolin Einstellungen"}),
    RowName());

} // namespace
