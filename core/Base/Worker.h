#pragma once

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <exception>
#include <functional>
#include <memory>

namespace Quillora {

// Runs `body` on the shared thread pool; the future carries its result or its exception, so a
// coroutine can co_await it and have a failure rethrown on its own thread.
template<typename R> QFuture<R> onWorker(std::function<R()> body)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body = std::move(body)] {
        try {
            promise->addResult(body());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace Quillora
