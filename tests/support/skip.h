#pragma once

#include <QTest>

/// Skips the running test function with a reason (QSKIP without the variadic
/// form that clang's pedantic warnings flag).
#define ORV_SKIP(reason)                                                                                               \
    do {                                                                                                               \
        QTest::qSkip(reason, __FILE__, __LINE__);                                                                      \
        return;                                                                                                        \
    } while (false)
