// The log file, and the streams of the host that must stay untouched whatever happens.

#include <regex.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "sessions_support.h"
#include "testbed/certificates.h"
#include "testbed/loopback_socket.h"
#include "testbed/server_process.h"

namespace nimb::test {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
  protected:
    /// Makes the library log two lines, those of a new client.
    void logTwoLines() { host_.bareClient(); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(log_.folder().path())) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    Host host_;
    LogFolder log_{host_};
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

/// What the groups of an extended regular expression, anchored at both ends, have matched.
std::vector<std::string> groupsOf(const std::string& text, const std::string& pattern) {
    regex_t expression;
    if (regcomp(&expression, ("^(" + pattern + ")$").c_str(), REG_EXTENDED) != 0) return {};
    std::array<regmatch_t, 10> matches{};
    std::vector<std::string> groups;
    if (regexec(&expression, text.c_str(), matches.size(), matches.data(), 0) == 0) {
        for (const regmatch_t& match : matches) {
            const auto begin = static_cast<std::size_t>(std::max(match.rm_so, 0));
            groups.push_back(text.substr(begin, static_cast<std::size_t>(match.rm_eo) - begin));
        }
    }
    regfree(&expression);
    return groups;
}

/// A line of the log in its parts; the process is -1 when it has another form.
struct Line {
    long process = -1;
    long number = -1;
    std::string message;
};

Line parsed(const std::string& line) {
    static const std::string form =
        "(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4} \\[([0-9]+)/([0-9]+)\\] (.*)";
    const auto groups = groupsOf(line, form);
    if (groups.empty()) return {};
    return {std::stol(groups[4]), std::stol(groups[5]), groups[6]};
}

TEST_F(LogTest, TheFileIsNamedByTheCharactersThatMayStay) {
    const std::pair<std::string, std::string> cases[] = {
        {"my log/1", "uaclogfile_mylog1.txt"},
        {"", ""},
        {" /\\:*%\xC3\xA4", ""},
        {"../../tmp/x", "uaclogfile_....tmpx.txt"},
        {"%s%n%d", "uaclogfile_snd.txt"},
        {"A-Z_a.z09", "uaclogfile_A-Z_a.z09.txt"},
        {std::string("a\0b", 3), "uaclogfile_a.txt"},
        {std::string(59, 'x'), "uaclogfile_" + std::string(59, 'x') + ".txt"},
        {std::string(61, 'x'), "uaclogfile_" + std::string(61, 'x') + ".t"},
        {std::string(70, 'x'), "uaclogfile_" + std::string(63, 'x')},
        {std::string(20000, 'x'), "uaclogfile_" + std::string(63, 'x')},
        // Cut before the characters are dropped: too little is left to be a name.
        {std::string(62, ' ') + "x", ""},
    };
    for (const auto& [given, name] : cases) {
        EXPECT_EQ(host_.call("zfSetLogFile", given).text(), "0");
        logTwoLines();
        EXPECT_EQ(files(), name.empty() ? std::vector<std::string>() : std::vector{name}) << given;
        if (!name.empty()) fs::remove(log_.folder().path() / name);
    }
}

TEST_F(LogTest, LinesAreNumberedOnAcrossFiles) {
    log_.begin();
    logTwoLines();
    const auto first = linesOf(log_.text());
    log_.begin();
    logTwoLines();
    const auto second = linesOf(log_.text());
    ASSERT_EQ(first.size(), 2U);
    ASSERT_EQ(second.size(), 2U);
    EXPECT_EQ(parsed(first[0]).message, "Creating OpcuaClient");
    EXPECT_EQ(parsed(first[1]).message, "NimbOPCUA 0.3.0 (2) ");
    EXPECT_EQ(parsed(first[1]).process, getpid());
    const long number = parsed(first[0]).number;
    EXPECT_EQ(parsed(first[1]).number, number + 1);
    EXPECT_EQ(parsed(second[0]).number, number + 2);
}

TEST_F(LogTest, AProcessBeginsAtOne) {
    runProgram({NIMB_HOST_PROGRAM, "run",
                log_.folder().write("two", "zfSetLogFile own\nzfCreateClientB\n")});
    const auto lines = linesOf(readFile("uaclogfile_own.txt"));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(parsed(lines[0]).number, 1);
    EXPECT_EQ(parsed(lines[1]).number, 2);
}

TEST_F(LogTest, LinesThatCannotBeWrittenAreLostSilently) {
    fs::create_directory("uaclogfile_folder.txt");
    fs::create_symlink("/no/such/folder/file", "uaclogfile_nowhere.txt");
    ASSERT_EQ(mkfifo("uaclogfile_pipe.txt", 0600), 0);
    const Descriptor reader(open("uaclogfile_pipe.txt", O_RDONLY | O_NONBLOCK));
    const auto before = files();
    for (const char* name : {"folder", "nowhere", "pipe"}) {
        host_.call("zfSetLogFile", name);
        EXPECT_TRUE(host_.call("zfCreateClientB").ok()) << name;
    }
    EXPECT_EQ(files(), before);
}

TEST_F(LogTest, LimitOfFileSizeCostsLinesButNotTheHost) {
    log_.begin();
    logTwoLines();
    const Fork process([&] {
        rlimit limit{log_.text().size() + 30, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        logTwoLines();  // a part of the first
        logTwoLines();  // nothing
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        logTwoLines();
        sigset_t pending;
        return std::to_string(sigpending(&pending) + sigismember(&pending, SIGXFSZ));
    });
    EXPECT_EQ(process.text(), "0");
    std::vector<long> numbers;
    for (const auto& line : linesOf(log_.text())) numbers.push_back(parsed(line).number);
    ASSERT_EQ(numbers.size(), 5U) << log_.text();
    const long first = numbers[0];
    EXPECT_EQ(numbers, (std::vector{first, first + 1, -1L, first + 6, first + 7}));
}

TEST_F(LogTest, SecretsInUrlsAreInNeitherLogNorError) {
    log_.begin();
    const long client = host_.newClient();
    const std::pair<std::string, std::string> cases[] = {
        {"opc.tcp://operator:secret@127.0.0.1:1", "opc.tcp://operator:***@127.0.0.1:1"},
        {"opc.tcp://secret@127.0.0.1:1", "opc.tcp://***@127.0.0.1:1"},
        {"opc.tcp://operator:sec/ret@secret@[::1]:1/x", "opc.tcp://operator:***@[::1]:1/x"},
        {"operator:secret@127.0.0.1", "operator:***@127.0.0.1"},
        {"opc.tcp://127.0.0.1:1/mailto:a@b", "opc.tcp://127.0.0.1:1/mailto:a@b"},
    };
    for (const auto& [url, shown] : cases) {
        const Result refused = host_.call("zfConnectB", client, url);
        EXPECT_NE(refused.text().find(cannotConnect(shown)), std::string::npos) << refused.text();
        host_.call("zfConnectUser", client, url, "operator", "password");
    }
    for (const char* secret : {"secret", "sec/", "password"}) EXPECT_FALSE(log_.has(secret, ""));
    EXPECT_TRUE(log_.has("***", ""));
}

TEST_F(LogTest, ControlCharactersAreShownAndNotObeyed) {
    log_.begin();
    const long client = host_.newClient();
    const std::string forged =
        "opc.tcp://a\nSat\r\x1B[2J\x7F \xC2\x9B \x9B \xC3\x84\xE2\x82\xAC\t:4840";
    host_.call("zfConnectB", client, forged);
    EXPECT_TRUE(log_.has("a?Sat??[2J? ?? ? \xC3\x84\xE2\x82\xAC\t", "")) << log_.text();
    for (const std::string& line : linesOf(log_.text())) {
        EXPECT_EQ(parsed(line).process, getpid()) << line;
    }
}

TEST_F(LogTest, TheStackWritesForClientsSetUpWhileLogging) {
    ServerProcess server;
    const long before = host_.newClient();
    log_.begin();
    EXPECT_TRUE(host_.call("zfConnectB", before, server.url()).ok());
    EXPECT_EQ(log_.text(), "");
    const long during = host_.connectedClient(server.url());
    host_.call("zfSetLogFile", "");
    const std::string text = log_.text();
    host_.call("zfDisconnectB", during);
    EXPECT_EQ(log_.text(), text);  // silent again, although the stack goes on
    for (const char* start : {"]  * trace/client\t ", "]  * debug/channel\t ",
                              "]  * info/network\t ", "]  * warn/client\t "}) {
        EXPECT_TRUE(log_.has(start, "")) << start;
    }
    const std::string form =
        " \\* (trace|debug|info|warn|error|fatal)/"
        "(network|channel|session|server|client|userland|securitypolicy|other)\t .*|[A-Z].*";
    for (const std::string& line : linesOf(text)) {
        EXPECT_EQ(parsed(line).process, getpid()) << line;
        EXPECT_FALSE(groupsOf(parsed(line).message, form).empty()) << line;
    }
}

TEST_F(LogTest, PercentSignsAreDataAndLongLinesAreCut) {
    log_.begin();
    const long client = host_.newClient();
    host_.call("zfConnectB", client, "opc.tcp://127.0.0.1%n%s%500d:4840");
    EXPECT_TRUE(log_.has("No address for", "127.0.0.1%n%s%500d"));
    host_.call("zfConnectB", client, "opc.tcp://" + std::string(3000, 'h') + ":4840");
    std::size_t longest = 0;
    for (const std::string& line : linesOf(log_.text())) {
        EXPECT_EQ(parsed(line).process, getpid()) << line;
        longest = std::max(longest, parsed(line).message.size());
    }
    EXPECT_LE(longest, 999U);
}

/// All answers of a session in which much goes wrong, without the address of the server.
std::string troubledSession(Host& host, const std::string& url, const Preparation& passwordKey) {
    const RefusingPort refusing;
    const SilentListener silent;
    const long client = host.bareClient();
    std::string answers;
    const auto note = [&](const Result& result) { answers += result.text().substr(0, 60) + '\n'; };
    const auto setUpAgain = [&] { note(setUp(host, client, {.timeout = 300})); };
    note(setUp(host, client, passwordKey));
    note(host.call("zfConnectB", client, url));
    setUpAgain();
    note(host.call("zfConnectB", client, refusing.url()));
    note(host.call("zfConnectB", client, silent.url()));
    note(host.call("zfConnectUser", client, url, "operator", "wrong"));
    note(host.call("zfConnectUser", client, url, "operator", "plant-7"));
    note(host.call("zfGetClientStateD", client));
    note(host.call("zfReadAttribute", client, "Pump1.State", 2, 3, 99));
    note(host.call("zfBrowse", client, listOf(0), listOf(2), listOf(1000)));
    note(host.call("zfDisconnectB", client));
    note(host.call("zfDestroyClientB", client));
    return answers;
}

TEST_F(LogTest, TheStreamsOfTheHostAreNeitherReadNorWritten) {
    CertificateMaker maker;
    const Certificate own = maker.selfSigned("client", clientUri);
    const std::string none = log_.folder().path();
    const Preparation passwordKey{3, own.der(), maker.encryptedKey(own, "sesame"), none, none};
    ServerProcess server;
    const auto session = [&] { return troubledSession(host_, server.url(), passwordKey); };
    const std::string expected = session();
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 12);

    std::array<int, 2> in{}, out{};
    ASSERT_EQ(pipe(in.data()) | pipe(out.data()), 0);
    ASSERT_EQ(write(in[1], "sesame\n", 7), 7);
    const Fork piped([&] {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        return session();
    });
    EXPECT_EQ(piped.text(), expected);
    int unread = 0;
    int written = 0;
    EXPECT_EQ(ioctl(in[0], FIONREAD, &unread) | ioctl(out[0], FIONREAD, &written), 0);
    EXPECT_EQ(unread, 7);
    EXPECT_EQ(written, 0);

    const Fork closed([&] {
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) close(stream);
        return session();
    });
    EXPECT_EQ(closed.text(), expected);
    for (const int end : {in[0], in[1], out[0], out[1]}) close(end);
}

}  // namespace
}  // namespace nimb::test
