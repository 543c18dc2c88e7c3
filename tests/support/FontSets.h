#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>

namespace tavo::test {

// Runs the tests of this program that `filter` names (a --gtest_filter value) again in a child for each font
// set that the test main knows (TAVO_TEST_FONTS; fontconfig is read once per process), and expects them to
// pass. A set that the machine lacks is named on the output and left out. Returns how many sets ran.
inline int RunUnderEveryFontSet(const QString& filter)
{
    int ran = 0;
    for (const char* set : {"liberation", "dejavu", "urw", "noto"}) {
        SCOPED_TRACE(set);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVO_TEST_FONTS"), QString::fromLatin1(set));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        if (!child.waitForFinished(120'000)) {
            ADD_FAILURE() << "the child did not end within 120 s";
            child.kill();
            child.waitForFinished(10'000);
            continue;
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains(QStringLiteral("is not installed"))) {
            std::printf("font set %s: not installed here, not checked\n", set);
            continue;
        }
        ++ran;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
    return ran;
}

}  // namespace tavo::test
