#pragma once

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <exception>
#include <functional>
#include <memory>

namespace Quillora {

// Runs `body` on `pool`; the future carries its result or its exception, so a coroutine can
// co_await it and have a failure rethrown on its own thread. A body the pool drops unstarted
// leaves its future cancelled.
template<typename R> QFuture<R> onWorker(QThreadPool &pool, std::function<R()> body)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool.start([promise, body = std::move(body)] {
        try {
            promise->addResult(body());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// The same on the shared thread pool.
template<typename R> QFuture<R> onWorker(std::function<R()> body)
{
    return onWorker<R>(*QThreadPool::globalInstance(), std::move(body));
}

} // namespace Quillora
