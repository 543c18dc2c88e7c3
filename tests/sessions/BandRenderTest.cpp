#include "conditions/ConditionsSettings.h"
#include "platform/files/UserSettings.h"
#include "sessions/HeadlessCommand.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::sessions {

namespace {

// A render in a fresh folder (no options file there), with the user's configuration in a folder of its own.
class BandRender : public testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        const char* config = std::getenv("XDG_CONFIG_HOME");
        oldConfig_ = config == nullptr ? std::string() : std::string(config);
        hadConfig_ = config != nullptr;
        ::setenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8().constData(), 1);
        QFile text(dir_.filePath("short.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("CQ DE K1ABC\n");
    }
    void TearDown() override
    {
        if (hadConfig_)
            ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        QDir::setCurrent(previous_);
    }

    // Renders short.txt into `name` with `options`; the file's SHA-256, empty when the command failed.
    QByteArray render(const std::string& name, const documents::Parameters& options)
    {
        documents::Parameters words{"--render", name, "short.txt"};
        words.insert(words.end(), options.begin(), options.end());
        out_.str("");
        err_.str("");
        if (RunHeadlessCommand(words, out_, err_) != 0)
            return {};
        QFile file(dir_.filePath(QString::fromStdString(name)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }

    // The band seed the latest render printed, as it printed it; empty when it printed none.
    std::string printedSeed() const
    {
        const std::string printed = out_.str();
        const std::string label = ", band seed ";
        const auto at = printed.find(label);
        if (at == std::string::npos)
            return {};
        const auto from = at + label.size();
        return printed.substr(from, printed.find_first_not_of("0123456789", from) - from);
    }

    QTemporaryDir dir_;
    std::ostringstream out_;
    std::ostringstream err_;

private:
    QString previous_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

// The files the program wrote before it had band conditions, for the same text and options (made by the
// build before the mixer, with Debian 12's libsndfile).
const QByteArray kCleanAt48000 = "03449aba2eca0084f46dd538244398346d7e7863ab84153696b11798c2a6e7b2";
const QByteArray kCleanAt8000 = "a601bfece5ebb65088ffae2251efa740af41de1cb7dd389f4f93e6ad8e47f89c";

}  // namespace

TEST_F(BandRender, WithNoConditionTheFileIsTheOneMadeBeforeTheBandExisted)
{
    EXPECT_EQ(render("a.wav", {}), kCleanAt48000);
    EXPECT_EQ(render("b.wav", {"--rate", "8000"}), kCleanAt8000);
    // A seed alone, or saved settings that are all off, change nothing either.
    EXPECT_EQ(render("c.wav", {"--rate", "8000", "--seed", "5"}), kCleanAt8000);
    EXPECT_EQ(render("d.wav", {"--rate", "8000", "--conditions"}), kCleanAt8000);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(BandRender, TheSameSeedMakesTheSameBytesAndAnotherSeedOthers)
{
    const documents::Parameters band{"--rate", "8000",  "--snr", "5",     "--bandwidth", "300",    "--qsb",
                                     "0.5,12", "--qrn", "30",    "--qrm", "3",           "--fist", "bug"};
    auto with = [&band](const char* seed) {
        documents::Parameters words = band;
        words.insert(words.end(), {"--seed", seed});
        return words;
    };
    const QByteArray first = render("a.wav", with("7"));
    ASSERT_FALSE(first.isEmpty()) << err_.str();
    EXPECT_NE(first, kCleanAt8000);
    EXPECT_EQ(render("b.wav", with("7")), first);
    EXPECT_NE(render("c.wav", with("8")), first);
    // Without a seed each render draws its own band.
    EXPECT_NE(render("d.wav", band), render("e.wav", band));
    // The fist alone moves the edges: a different file, the same again with the same seed.
    const QByteArray fist = render("f.wav", {"--rate", "8000", "--fist", "20", "--seed", "1"});
    EXPECT_NE(fist, kCleanAt8000);
    EXPECT_EQ(render("g.wav", {"--rate", "8000", "--fist", "20", "--seed", "1"}), fist);
}

// The seed a render names, given back to --seed, makes the same file again: a band drawn without a seed, and
// seeds at the ends of the range --seed takes.
TEST_F(BandRender, TheSeedARenderNamesMakesTheSameFileAgain)
{
    const documents::Parameters band{"--rate", "8000", "--snr", "6", "--qrn", "60", "--qrm", "1"};
    const auto with = [&band](std::vector<std::string> more) {
        documents::Parameters words = band;
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const QByteArray drawn = render("a.wav", band);
    ASSERT_FALSE(drawn.isEmpty()) << err_.str();
    const std::string seed = printedSeed();
    ASSERT_FALSE(seed.empty()) << out_.str();
    EXPECT_EQ(render("b.wav", with({"--seed", seed})), drawn) << "--seed " << seed;
    EXPECT_EQ(printedSeed(), seed);

    for (const char* given : {"4294967295", "0xffffffff", "0"}) {
        SCOPED_TRACE(given);
        const QByteArray first = render("c.wav", with({"--seed", given}));
        ASSERT_FALSE(first.isEmpty()) << err_.str();
        const std::string named = printedSeed();
        EXPECT_EQ(named, std::to_string(std::stoul(given, nullptr, 0)));
        EXPECT_EQ(render("d.wav", with({"--seed", named})), first);
    }
}

TEST_F(BandRender, SavedConditionsAreTheWindowsAndOptionsChangeThem)
{
    {
        const auto settings = platform::OpenUserSettings();
        conditions::BandConditions saved;
        saved.noise.on = true;
        saved.noise.snrDb = 12.0;
        saved.noise.bandwidthHz = 800.0;
        conditions::SaveBandConditions(*settings, saved);
        settings->sync();
    }
    const QByteArray fromSaved = render("a.wav", {"--rate", "8000", "--conditions", "--seed", "3"});
    ASSERT_FALSE(fromSaved.isEmpty()) << err_.str();
    EXPECT_EQ(render("b.wav", {"--rate", "8000", "--snr", "12", "--bandwidth", "800", "--seed", "3"}), fromSaved);
    // An option given beside --conditions changes the saved setting.
    EXPECT_EQ(render("c.wav", {"--rate", "8000", "--conditions", "--snr", "20", "--seed", "3"}),
              render("d.wav", {"--rate", "8000", "--snr", "20", "--bandwidth", "800", "--seed", "3"}));

    // A damaged saved value: everything off, one message, and the render goes on.
    {
        const auto settings = platform::OpenUserSettings();
        settings->setValue("BandConditions/Noise/SnrDb", "loud");
        settings->sync();
    }
    EXPECT_EQ(render("e.wav", {"--rate", "8000", "--conditions"}), kCleanAt8000);
    EXPECT_NE(err_.str(), "");
    EXPECT_EQ(err_.str().find('\n'), err_.str().size() - 1) << err_.str();
}

}  // namespace tavo::sessions
