#include "shell/PlaceNotice.h"

#include "shell/ShellText.h"

#include <cstdlib>

namespace PlaceNotice {

std::optional<QString> text(const QString &term, const QString &engine, const EngineBest &previous,
                            const EnginePlace &now, int threshold)
{
    if (!previous.ran || previous.unanswered || previous.place <= 0)
        return std::nullopt;
    if (now.kind == EnginePlace::Kind::NotFound)
        return ShellText::noticeLost(term, engine, previous.place);
    if (now.kind == EnginePlace::Kind::Known && now.place > 0 && std::abs(now.place - previous.place) >= threshold)
        return ShellText::noticeMoved(term, engine, previous.place, now.place);
    return std::nullopt;
}

} // namespace PlaceNotice
