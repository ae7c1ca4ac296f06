#pragma once

#include <QByteArrayView>

#include <functional>

// For tests only.
namespace ResultLinksTesting {

// Told each result link just before it is kept, on the thread that reads the page; a test
// throws std::bad_alloc there as a full memory would in keeping it.
using LinkObserver = std::function<void(QByteArrayView link)>;
// Replaces the observer; returns the one it replaced.
LinkObserver setLinkObserver(LinkObserver observer);

} // namespace ResultLinksTesting
