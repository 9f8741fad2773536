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

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "axt/backup.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "axt/worklog.h"
#include "cli/bands.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "cli/radio_log.h"
#include "platform/os/monotonic.h"
#include "platform/os/unique_fd.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"

namespace cli {

namespace {

// A line of the worker's pipe that starts with this is a report, its fields separated by
// tabs; any other line is one of its messages.
constexpr char report_mark = '\x1e';
// How often a waiting worker asks whether a radio answers: a new one is seen within 0.5 s.
constexpr auto poll_interval = std::chrono::milliseconds(100);

// ---- the reports, as the worker writes them and the parent reads them ----------------------

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(unescaped(line.substr(at, tab - at)));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

// On the worker's standard error, the stream its messages take, so the two keep their order.
void report(std::initializer_list<std::string_view> fields) {
    std::string line(1, report_mark);
    bool first = true;
    for (const std::string_view f : fields) {
        if (!first) line += '\t';
        line += escaped(f);
        first = false;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// ---- the worker: the radios of one port ------------------------------------------------------

struct radio_outcome {
    bool already = false;  // it held the plan: nothing was written
    int channels = 0;      // channels written
    std::string backup;    // the backup's path; empty when none was taken
};

// The memory read back after the write, byte for byte where a Write puts bytes: the
// information block and every record.
int holds_exactly(const axt::radio_image& written) {
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != exit_ok) return status;
    const auto same = [&](std::size_t at, std::size_t length) {
        return at + length <= memory.bytes.size() && at + length <= written.size() &&
               std::equal(written.begin() + static_cast<std::ptrdiff_t>(at),
                          written.begin() + static_cast<std::ptrdiff_t>(at + length),
                          memory.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (!same(axt::info_address, axt::info_length)) {
        message("Information Block Reads Back Otherwise Than Written");
        return exit_transfer;
    }
    for (int i = 0; i < axt::max_channel; ++i)
        if (!same(axt::calc_addr(i), sizeof(axt::channel_block))) {
            axt::diagnostic_error("Channel %d Reads Back Otherwise Than Written", i);
            return exit_transfer;
        }
    return exit_ok;
}

// One radio: found, its capacity checked and its memory read; left as it is when it already
// holds what a Write of the plan leaves, else backed up, written whole and read back.
int program_radio(const arguments& port_args, radio_outcome& outcome) {
    report({"reading"});
    if (const int status = find_radio(); status != exit_ok) return status;
    if (!table_fits_radio()) return exit_capacity;
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != exit_ok) return status;
    const axt::radio_image radio = radio_as_read(records_in(memory));
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != exit_ok) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    outcome.already = !differ.lcd_display && !differ.write_protect && differ.channels.empty();
    if (outcome.already) return exit_ok;

    radio_changes changes{"program", port_args, {}, false, 0, axt::max_channel};
    if (interrupted()) return changes.stopped();
    std::string error;
    changes.backup = outcome.backup = axt::save_backup(memory.bytes, error);
    if (changes.backup.empty()) return backup_failed(error, exit_file);
    if (interrupted()) return changes.stopped();
    const int status = put_image(
        written, changes, [](int) { return true; },
        [](int channel) { report({"writing", std::to_string(channel)}); });
    outcome.channels = changes.stored;
    if (status == exit_interrupted) return changes.stopped();
    if (status != exit_ok) return status;
    report({"verifying"});
    return holds_exactly(written);
}

// Whether a radio answers on the chosen port now: its link opens and the device holding the
// information block acknowledges a read. Says nothing either way.
bool radio_answers() {
    axt::set_port();
    std::uint8_t byte = 0;
    const bool answers = axt::port != 0 && axt::block_read(&byte, axt::info_address, 1) == 1;
    axt::release_port();
    return answers;
}

// Waits until the radio on the port is taken out and another put in; false when a signal
// stopped the wait, after saying so.
bool next_radio_put_in() {
    for (const bool wanted : {false, true}) {
        report({wanted ? "put-in" : "take-out"});
        while (radio_answers() != wanted) {
            if (interrupted()) {
                message("program stopped while waiting for the next radio");
                return false;
            }
            std::this_thread::sleep_for(poll_interval);
        }
    }
    return true;
}

const char* result_of(int status, const radio_outcome& outcome) {
    if (status == exit_interrupted) return "stopped";
    if (status != exit_ok) return "failed";
    return outcome.already ? "already" : "ok";
}

// The worker's whole life; it ends the process with 0, or exit_interrupted when stopped.
[[noreturn]] void run_worker(const arguments& args, const std::string& port, int radios) {
    arguments port_args = args;
    port_args.options["--port"] = port;
    port_args.ports = {port};
    const precise_sleeps timing;
    if (choose_port(port_args) != exit_ok) ::_exit(exit_usage);  // checked before the fork
    for (int k = 0; k < radios; ++k) {
        if (k == 1) printer_port_missing_image_is_no_radio(axt::printer_port);
        if (k > 0 && !next_radio_put_in()) {
            report({"stopped"});
            ::_exit(exit_interrupted);
        }
        report({"begin"});
        radio_outcome outcome;
        const int status = program_radio(port_args, outcome);
        axt::release_port();
        report({"end", result_of(status, outcome), std::to_string(outcome.channels),
                outcome.backup});
        if (status == exit_interrupted) ::_exit(exit_interrupted);
    }
    ::_exit(exit_ok);
}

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
            text += "\x1b[2K" + workers_[i].port + ": " + workers_[i].state;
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
        board.note(program_name_line(w.port + ": " + w.state));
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
            board.note(program_name_line(w.port + ": take the radio out"));
            return;
        } else if (kind == "put-in") {
            w.state = "put the next radio in";
            board.note(program_name_line(w.port + ": put the next radio in"));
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
        board.say(program_name_line(w.port + ": " + text));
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
                lines += "  radio " + std::to_string(e.number) + " on " + e.port + ", " +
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

// Each port's description sound and named once; 0, or the usage error's status.
int ports_usable(const arguments& args) {
    for (std::size_t i = 0; i < args.ports.size(); ++i) {
        const std::string& port = args.ports[i];
        if (std::find(args.ports.begin(), args.ports.begin() + static_cast<std::ptrdiff_t>(i),
                      port) != args.ports.begin() + static_cast<std::ptrdiff_t>(i))
            return usage_error("program: port " + port + " named twice");
        arguments one = args;
        one.options["--port"] = port;
        if (const int status = choose_port(one); status != exit_ok) return status;
    }
    return exit_ok;
}

}  // namespace

int command_program(const arguments& args) {
    int count = 0;
    if (!radio_count(args, count)) return usage_error("--count: a whole number from 1 up");
    if (const int status = ports_usable(args); status != exit_ok) return status;
    const std::string& file = args.files[0];
    if (!load_table(file)) return exit_file;
    if (!table_held_exactly(file)) return exit_capacity;
    bool forced = false;
    if (const int status = table_inside_bands(args, file, axt::channel_list, forced);
        status != exit_ok)
        return status;
    axt::fast_transfers = true;
    calibrate_bus();

    programming run;
    run.plan = file;
    run.forced = forced;
    const int ports = static_cast<int>(args.ports.size());
    for (int i = 0; i < ports; ++i) {
        worker w;
        w.port = args.ports[static_cast<std::size_t>(i)];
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
