#pragma once

#include <QByteArray>

// Markers held in JobResult besides a received answer.
namespace JobMarker {
inline const QByteArray Waiting = QByteArrayLiteral("s");
inline const QByteArray Timeout = QByteArrayLiteral("##TIMEOUT##");
} // namespace JobMarker
