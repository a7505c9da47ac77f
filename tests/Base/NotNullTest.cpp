/*
 * Checks the holders of non-null pointers and callables. Static assertions settle at compile time
 * which constructions and conversions exist, and the tests look at sharing, calling and moving at
 * run time. Capability and Backend give different answers, so a call shows which object was
 * reached. The death tests hand over null pointers and empty functions and expect the process to
 * end with a message.
 */
#include "Base/NotNull.h"
#include "Base/NotNullFunction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

using namespace Quillora;

namespace {

struct Capability {
    virtual ~Capability() = default;
    virtual int answer() const { return 1; }
};

struct Backend final : Capability {
    int answer() const override { return 2; }
};

// What the type refuses to compile: there is no empty holder and nothing to test for null.
static_assert(!std::is_default_constructible_v<SharedNotNull<Capability>>);
static_assert(!std::is_constructible_v<SharedNotNull<Capability>, std::nullptr_t>);
static_assert(!std::is_constructible_v<bool, SharedNotNull<Capability>>);
static_assert(!std::is_constructible_v<bool, NotNull<Capability *>>);
static_assert(!std::is_default_constructible_v<NotNull<Capability *>>);
static_assert(std::is_convertible_v<SharedNotNull<Backend>, SharedNotNull<Capability>>);
static_assert(!std::is_convertible_v<SharedNotNull<Capability>, SharedNotNull<Backend>>);

} // namespace

TEST(NotNull, SharesThePointerItWasMadeFromAndReachesItsObject)
{
    const auto backend = std::make_shared<Backend>();
    const SharedNotNull<Capability> held = backend;
    EXPECT_EQ(held.get(), backend.get());
    EXPECT_EQ(held->answer(), 2);
    EXPECT_EQ((*held).answer(), 2);
    // Two owners: backend and held. A holder that made its own control block would leave this at
    // one.
    EXPECT_EQ(backend.use_count(), 2);

    // A holder of the derived type becomes one of the interface, sharing the same object; one
    // handed on (moved or not) still points at it.
    const SharedNotNull<Backend> derived = backend;
    SharedNotNull<Capability> widened = derived;
    const SharedNotNull<Capability> taken = std::move(widened);
    EXPECT_EQ(taken.get(), backend.get());
    EXPECT_EQ(widened.get(), backend.get());
    const std::shared_ptr<Capability> &shared = taken;
    EXPECT_EQ(shared, backend);
    // Five owners: backend, held, derived, widened and taken. The move into taken added an owner
    // instead of emptying widened, and shared is bound to the pointer inside taken, so it adds
    // none.
    EXPECT_EQ(backend.use_count(), 5);

    Backend local;
    const NotNull<Capability *> raw = &local;
    EXPECT_EQ(raw->answer(), 2);
    EXPECT_EQ(raw.pointer(), &local);
}

TEST(NotNullDeathTest, MadeFromANullPointerEndsTheProcessAtOnce)
{
    // In this style the child process runs the test program again from the start instead of going
    // on from a fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)SharedNotNull<Capability>(std::shared_ptr<Capability>()),
                 "null pointer was handed over");
    // The null arrives as a pointer to the derived type, so the check has to hold on the
    // converting path too.
    EXPECT_DEATH((void)SharedNotNull<Capability>(std::shared_ptr<Backend>()),
                 "null pointer was handed over");
    EXPECT_DEATH((void)NotNull<Capability *>(static_cast<Backend *>(nullptr)),
                 "null pointer was handed over");
}

static_assert(!std::is_default_constructible_v<NotNullFunction<int()>>);
static_assert(!std::is_constructible_v<NotNullFunction<int()>, std::nullptr_t>);
static_assert(!std::is_constructible_v<bool, NotNullFunction<int()>>);
// A callable that needs an argument cannot serve a signature without one, and this is refused at
// compile time rather than at the call.
static_assert(!std::is_constructible_v<NotNullFunction<int()>, void (*)(int)>);

TEST(NotNullFunction, CallsTheCallableItWasMadeFromAndKeepsItWhenMovedFrom)
{
    int calls = 0;
    NotNullFunction<int(int)> add = [&calls](int value) { return calls += value; };
    EXPECT_EQ(add(2), 2);
    const NotNullFunction<int(int)> taken = std::move(add);
    EXPECT_EQ(taken(3), 5);
    // The running total goes 2, 5, 9: add still works after the move, and both holders reach the
    // same counter through the captured reference.
    EXPECT_EQ(add(4), 9);
}

TEST(NotNullFunctionDeathTest, MadeFromAnEmptyFunctionEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)NotNullFunction<void()>(std::function<void()>()),
                 "null pointer was handed over");
    // A null function pointer is a different kind of empty from an empty std::function, and must
    // be noticed as well.
    EXPECT_DEATH((void)NotNullFunction<bool()>(static_cast<bool (*)()>(nullptr)),
                 "null pointer was handed over");
}
