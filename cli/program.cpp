// axt-cli program: one plan into many radios, a worker on each port, all at once.
//
// The EEPROM module and the printer-port bindings hold one radio's state in globals, so each
// worker is a process of its own: forked once the plan is read and checked, it binds its one
// port as --port binds it for the other commands, programs its share of the radios and tells
// the parent what it is doing over a pipe that is also its standard error, so its messages
// and its reports arrive in the order it made them. The parent draws a status line for each
// port, says each worker's messages with the port's name, and prints the summary.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/image.h"
#include "axt/worklog.h"
#include "cli/bands.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/program_worker.h"
#include "cli/radio.h"
#include "cli/radio_log.h"
#include "platform/link/link.h"
#include "platform/link/link_description.h"
#include "platform/os/escape.h"
#include "platform/os/unique_fd.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"

namespace cli {

namespace {


// ---- the parent: the workers, their status lines and the summary -----------------------------

struct worker {
    std::string port;
    int radios = 0;                 // its share of the count
    pid_t pid = -1;
    unique_fd from;                 // its standard error: reports and messages
    std::string partial;            // the start of a line still to come
    int number = 0;                 // its current radio, counted over every port; 0: none yet
    bool in_radio = false;          // between the radio's begin and its end
    std::string state;              // its status line after the port
    std::vector<std::string> said;  // its messages about the current radio
};

struct radio_end {
    int number;
    std::string port;
    std::string result;   // ok already failed stopped
    std::string failure;  // its messages
};

// One line per port on a terminal, redrawn in place; a worker's message goes above them.
// Without a terminal, the messages and each radio's end are lines of their own.
class status_board {
public:
    explicit status_board(const std::vector<worker>& workers) : workers_(workers) {}
    status_board(const status_board&) = delete;
    status_board& operator=(const status_board&) = delete;
    ~status_board() { finish(); }

    // The status lines stay as they are last drawn; what follows goes below them.
    void finish() {
        if (drawn_) std::fputs("\n", stderr);
        drawn_ = false;
        shown_ = false;
    }

    void redraw() {
        if (!shown_) return;
        std::string text = top();
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            if (i > 0) text += '\n';
            text += "\x1b[2K" + escape_controls(workers_[i].port) + ": " + workers_[i].state;
        }
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    // A line for the operator: above the status lines, or on its own.
    void say(const std::string& line) {
        if (!shown_) {
            std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
        std::fprintf(stderr, "%s\x1b[J%s\n", top().c_str(), line.c_str());
        drawn_ = false;
        redraw();
    }

    // A change of state said only by the status line when there is one.
    void note(const std::string& line) {
        if (shown_) redraw();
        else say(line);
    }

private:
    // The cursor back to the first status line.
    std::string top() const {
        if (!drawn_) return {};
        return workers_.size() > 1 ? "\r\x1b[" + std::to_string(workers_.size() - 1) + "A" : "\r";
    }

    const std::vector<worker>& workers_;
    bool shown_ = progress_line::standard_error_is_terminal();
    bool drawn_ = false;
};

std::string without_program_name(std::string line) {
    const std::string head = std::string(program_name) + ": ";
    if (line.starts_with(head)) line.erase(0, head.size());
    return line;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

std::string channel_text(const std::string& number) {
    int n = 0;
    std::from_chars(number.data(), number.data() + number.size(), n);
    char text[16];
    std::snprintf(text, sizeof text, "%3.3d", n);
    return text;
}

std::string result_words(const std::string& result) {
    if (result == "ok") return "programmed";
    if (result == "already") return "already holds the plan";
    return result;
}

struct programming {
    std::string plan;      // the file, as given
    bool forced = false;   // past the band check by --force only
    std::vector<worker> workers;
    std::vector<radio_end> ends;
    int numbered = 0;  // radios begun on every port
    status_board board{workers};

    std::string radio_name(const worker& w) const {
        return "radio " + std::to_string(w.number);
    }

    // The programming log's line of a radio: what the worker reported at its end (the
    // channels written and the backup's path, after the result) and said on the way.
    void log_radio(const worker& w, const std::string& result,
                   const std::vector<std::string>& reported) {
        arguments on_port;
        on_port.options["--port"] = w.port;
        radio_log log("program", on_port);
        log.plan_is(plan);
        log.table_loaded();
        log.entry.result = result == "ok" && forced ? "forced" : result;
        if (reported.size() > 2) {
            const std::string& channels = reported[2];
            std::from_chars(channels.data(), channels.data() + channels.size(), log.entry.channels);
        }
        if (reported.size() > 3) log.entry.backup = reported[3];
        if (result == "failed" || result == "stopped") log.entry.failure = joined(w.said);
        std::string error;
        if (!axt::append_log(log.entry, error)) board.say(program_name_line(error));
    }

    void end_radio(worker& w, const std::string& result,
                   const std::vector<std::string>& reported = {}) {
        w.in_radio = false;
        log_radio(w, result, reported);
        ends.push_back({w.number, w.port, result, joined(w.said)});
        w.state = radio_name(w) + ": " + result_words(result);
        board.note(program_name_line(escape_controls(w.port) + ": " + w.state));
    }

    static std::string program_name_line(const std::string& text) {
        return std::string(program_name) + ": " + text;
    }

    void take_report(worker& w, const std::vector<std::string>& f) {
        const std::string& kind = f[0];
        if (kind == "begin") {
            w.number = ++numbered;
            w.in_radio = true;
            w.said.clear();
            w.state = radio_name(w) + ": reading";
        } else if (kind == "reading" || kind == "verifying") {
            w.state = radio_name(w) + ": " + kind;
        } else if (kind == "writing" && f.size() > 1) {
            w.state = radio_name(w) + ": writing channel " + channel_text(f[1]);
        } else if (kind == "end" && f.size() > 1) {
            end_radio(w, f[1], f);
            return;
        } else if (kind == "take-out") {
            w.state = radio_name(w) + " done; take it out";
            board.note(program_name_line(escape_controls(w.port) + ": take the radio out"));
            return;
        } else if (kind == "put-in") {
            w.state = "put the next radio in";
            board.note(program_name_line(escape_controls(w.port) + ": put the next radio in"));
            return;
        } else if (kind == "stopped") {
            w.state = "stopped";
        }
        board.redraw();
    }

    void take_line(worker& w, const std::string& line) {
        if (!line.empty() && line[0] == report_mark) {
            take_report(w, fields_of(std::string_view(line).substr(1)));
            return;
        }
        const std::string text = without_program_name(line);
        if (w.in_radio) w.said.push_back(text);
        board.say(program_name_line(escape_controls(w.port) + ": " + text));
    }

    // What the worker's pipe holds now; false at its end.
    bool take_output(worker& w) {
        char buffer[4096];
        const ssize_t got = ::read(w.from.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;
        w.partial.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = w.partial.find('\n')) != std::string::npos;) {
            const std::string line = w.partial.substr(0, end);
            w.partial.erase(0, end + 1);
            take_line(w, line);
        }
        return true;
    }

    // Every worker's output until each has closed its pipe; a signal this process is held
    // for goes on to the workers, which stop at their next record boundary.
    void follow() {
        bool passed_on = false;
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<worker*> of;
            for (auto& w : workers)
                if (w.from.valid()) {
                    fds.push_back({w.from.get(), POLLIN, 0});
                    of.push_back(&w);
                }
            if (fds.empty()) return;
            if (const int sig = signal_held(); sig != 0 && !passed_on) {
                for (const auto& w : workers) ::kill(w.pid, sig);
                passed_on = true;
            }
            if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) return;
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents != 0 && !take_output(*of[i])) {
                    of[i]->from.reset();
                    if (!of[i]->partial.empty()) take_line(*of[i], of[i]->partial);
                }
        }
    }

    // A port whose worker could not start: each of its radios failed.
    void not_started(worker& w) {
        const std::string why = std::string("cannot start its worker: ") + std::strerror(errno);
        for (int k = 0; k < w.radios; ++k) {
            w.number = ++numbered;
            w.said = {why};
            end_radio(w, "failed");
        }
    }

    // A worker that ended in the middle of a radio failed it.
    void reap() {
        for (auto& w : workers) {
            if (w.pid < 0) continue;
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (!w.in_radio) continue;
            w.said.push_back(WIFSIGNALED(status)
                                 ? "the worker was ended by signal " + std::to_string(WTERMSIG(status))
                                 : "the worker ended with status " + std::to_string(WEXITSTATUS(status)));
            end_radio(w, "failed");
        }
    }

    int summary() const {
        int programmed = 0, already = 0, failed = 0, stopped = 0;
        std::string lines;
        for (const radio_end& e : ends) {
            if (e.result == "ok") ++programmed;
            else if (e.result == "already") ++already;
            else if (e.result == "stopped") ++stopped;
            else ++failed;
            if (e.result == "failed" || e.result == "stopped")
                lines += "  radio " + std::to_string(e.number) + " on " + escape_controls(e.port) + ", " +
                         e.result + ": " + e.failure + "\n";
        }
        std::string text = "programmed: " + std::to_string(programmed) + "\nalready: " +
                           std::to_string(already) + "\nfailed: " + std::to_string(failed) + "\n";
        if (stopped > 0) text += "stopped: " + std::to_string(stopped) + "\n";
        print(text + lines);
        std::fflush(stdout);  // before a held signal ends the program
        if (stopped > 0 || signal_held() != 0) return exit_interrupted;
        return failed > 0 ? exit_transfer : exit_ok;
    }
};

// Forks the worker for w's port, its standard error the pipe w reads; false when it cannot.
bool start_worker(const arguments& args, std::vector<worker>& workers, worker& w) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], STDERR_FILENO);
        for (auto& other : workers) other.from.reset();
        ::close(ends[0]);
        ::close(ends[1]);
        run_worker(args, w.port, w.radios);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return false;
    }
    w.pid = pid;
    w.from.reset(ends[0]);
    return true;
}

// --count: a whole number from 1 up; one radio a port when it is not given.
bool radio_count(const arguments& args, int& count) {
    count = static_cast<int>(args.ports.size());
    if (!args.has("--count")) return true;
    const std::string& text = args.value("--count");
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size() && count >= 1;
}

// What a port reaches, however it is spelled: the file or device its description names (the
// one a link leads to, by its device and inode where it exists, else by its absolute path), a
// device a kind finds itself by the path that kind names it by ("ch341:1-1"), a printer port by
// what it is bound to; empty for no port.
std::string port_reached(const std::string& port) {
    link_description d;
    std::string error;
    if (!link_parse_description(port, d, error)) return port;
    if (d.names_printer_port()) {
        const std::string bound = lpt_description(d.number);
        return bound == port ? port : port_reached(bound);
    }
    if (d.path.empty()) return {};
    if (d.backend->resolve != nullptr) return std::string(d.backend->prefix) + d.path;
    struct stat st {};
    if (::stat(d.path.c_str(), &st) == 0)
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    return std::filesystem::absolute(d.path, ec).lexically_normal().string();
}

// Each port's description sound and each radio named once, however it is spelled; 0, or the
// usage error's status. The ports as the workers take them: a kind that finds its device finds
// it here, before any worker starts ("ch341:" is the adapter attached, "ch341:1-1").
int ports_usable(const arguments& args, std::vector<std::string>& ports) {
    std::vector<std::string> reached;
    for (const std::string& port : args.ports) {
        arguments one = args;
        one.options["--port"] = port;
        if (const int status = choose_port(one); status != exit_ok) return status;
        std::string resolved, error;
        if (!lpt_resolve(axt::printer_port, resolved, error)) return usage_error(escape_controls(error));
        reached.push_back(port_reached(resolved));
        // A printer port is what the worker's own AXT_LPTn says.
        link_description d;
        const bool printer = link_parse_description(port, d, error) && d.names_printer_port();
        ports.push_back(printer ? port : resolved);
    }
    for (std::size_t i = 0; i < args.ports.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            if (reached[i].empty() || reached[i] != reached[j]) continue;
            const std::string& a = args.ports[j];
            const std::string& b = args.ports[i];
            return usage_error(a == b ? "program: port " + escape_controls(a) + " named twice"
                                      : "program: ports " + escape_controls(a) + " and " +
                                            escape_controls(b) + " are the same port, named twice");
        }
    return exit_ok;
}

// The plan read, held by the records, within every radio's channels and inside the allowed
// bands (or --force); 0, or the status after the messages. `loaded` once the table is read.
int plan_fit_for_radios(const arguments& args, const std::string& file, bool& loaded,
                        bool& forced) {
    if (!load_table(file)) return exit_file;
    loaded = true;
    if (!table_held_exactly(file)) return exit_capacity;
    for (int i = axt::radio_channels; i < axt::channel_count; ++i)
        if (axt::holds_channel(axt::channel_list[static_cast<std::size_t>(i)])) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "channel %03d lies beyond channel %03d, the last a radio holds; no radio "
                          "programmed",
                          i, axt::radio_channels - 1);
            file_message(file, text);
            return exit_capacity;
        }
    return table_inside_bands(args, file, axt::channel_list, forced);
}

// A run refused before any radio with the status: one line of the programming log for each
// port, as write logs its refusal, with what was said.
void log_refusal(const arguments& args, const std::string& file, bool loaded, int status) {
    std::string failure;
    for (const std::string& said : messages_said()) failure += (failure.empty() ? "" : "; ") + said;
    for (const std::string& port : args.ports) {
        arguments on_port;
        on_port.options["--port"] = port;
        radio_log log("program", on_port);
        log.plan_is(file);
        if (loaded) log.table_loaded();
        log.entry.failure = failure;
        log.done(status);
    }
}

}  // namespace

int command_program(const arguments& args) {
    int count = 0;
    if (!radio_count(args, count)) return usage_error("--count: a whole number from 1 up");
    std::vector<std::string> ports_found;
    if (const int status = ports_usable(args, ports_found); status != exit_ok) return status;
    const std::string& file = args.files[0];
    messages_said();  // what follows is this run's refusal, if it is refused
    bool loaded = false, forced = false;
    if (const int status = plan_fit_for_radios(args, file, loaded, forced); status != exit_ok) {
        log_refusal(args, file, loaded, status);
        return status;
    }
    axt::fast_transfers = true;
    calibrate_bus();

    programming run;
    run.plan = file;
    run.forced = forced;
    const int ports = static_cast<int>(args.ports.size());
    for (int i = 0; i < ports; ++i) {
        worker w;
        w.port = ports_found[static_cast<std::size_t>(i)];
        w.radios = count / ports + (i < count % ports ? 1 : 0);
        w.state = w.radios > 0 ? "starting" : "no radio to program";
        run.workers.push_back(std::move(w));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    for (auto& w : run.workers)
        if (w.radios > 0 && !start_worker(args, run.workers, w)) run.not_started(w);
    run.board.redraw();
    run.follow();
    run.reap();
    run.board.finish();
    return run.summary();
}

}  // namespace cli
