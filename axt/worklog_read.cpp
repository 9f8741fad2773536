// The programming log read back: its lines parsed, streamed from a regular file with a bound on
// a line, the chain of both forms followed, and the head held against the lines.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "axt/fingerprint.h"
#include "axt/worklog.h"
#include "platform/os/escape.h"
#include "platform/os/files.h"

namespace axt {

namespace {

// Far more than "<lines>\t<link>\n" can take: a longer head is none.
constexpr std::size_t head_limit = 64;

// An empty line still gives one field, and n tabs give n + 1, so "a\t\tb" comes out as "a", "" and
// "b". The fields are views into the caller's text and must not outlive it.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// Upper-case digits are refused, so a link has a single spelling and can be compared as plain
// text.
bool is_link(std::string_view text) {
    return text.size() == link_digits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The link a line of the current form carries, or empty.
std::string_view own_link(std::string_view line) {
    // The chain is the last field, so the search runs from the end. A bare link without the mark,
    // which is the older form, gives empty; the number of fields is not looked at here.
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos) return {};
    const std::string_view chain = line.substr(tab + 1);
    if (!chain.starts_with(chain_mark) || !is_link(chain.substr(chain_mark.size()))) return {};
    return chain.substr(chain_mark.size());
}

// A signal may interrupt the wait for the lock, so EINTR tries again. On any other failure errno
// is left for the caller to report.
bool lock(int fd, int how) {
    while (::flock(fd, how) != 0)
        if (errno != EINTR) return false;
    return true;
}

// A file that opened but is no regular one leaves errno as it was: its kind is asked first.
std::string reason_for_open(const std::string& what, const struct stat& st) {
    // Callers zero st before the open, so a mode other than 0 means that a file was reached. They
    // must call this before anything else can change errno.
    if (st.st_mode != 0) return not_regular_file_reason(st.st_mode);
    if (errno == ELOOP) return "a symbolic link, not " + what;
    return std::strerror(errno);
}

}  // namespace

// A link carried by the line is returned as it stands, not computed anew; whether it is the right
// one is for log_chain::follows to tell. Any other text is named by its digest.
std::string link_of(std::string_view line) {
    const std::string_view own = own_link(line);
    return own.empty() ? short_sha256(line) : std::string(own);
}

// Each refusal sets reason. A refusal over the chain comes after record.time was written, so a
// record must not be used when this returns false.
bool parse_log_line(std::string_view line, log_record& record, std::string& reason) {
    if (line.size() > log_line_limit) {
        reason = std::string(log_line_too_long);
        return false;
    }
    const std::vector<std::string_view> fields = split_fields(line);
    if (fields.size() != log_field_count) {
        reason = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                 ", not " + std::to_string(log_field_count);
        return false;
    }
    const std::string_view channels = fields[7];
    // One to six digits keep the count within 0 to 999999. The conversion further down does not
    // look at its own result and relies on this test.
    if (channels.empty() || channels.size() > 6 ||
        channels.find_first_not_of("0123456789") != std::string_view::npos) {
        reason = "its count of channels is no number";
        return false;
    }
    // Unescaping comes only after the split, so nothing it yields can shift the border of a field.
    record.time = unescape_field(fields[0]);
    if (!instant_of(record.time)) {
        reason = "its time is no time";
        return false;
    }
    const std::string_view chain = fields[10];
    // The length tells the forms apart: a bare link has exactly link_digits characters, the
    // current form has the mark before them. record.chain gets the digits alone in both cases, and
    // record.form keeps the difference.
    if (is_link(chain)) {
        record.form = chain_form::older;
        record.chain = std::string(chain);
    } else if (chain.starts_with(chain_mark) && is_link(chain.substr(chain_mark.size()))) {
        record.form = chain_form::current;
        record.chain = std::string(chain.substr(chain_mark.size()));
    } else {
        reason = "its chain is of neither form";
        return false;
    }
    log_entry& e = record.entry;
    e.program = unescape_field(fields[1]);
    e.command = unescape_field(fields[2]);
    e.port = unescape_field(fields[3]);
    e.plan = unescape_field(fields[4]);
    e.fingerprint = unescape_field(fields[5]);
    e.result = unescape_field(fields[6]);
    std::from_chars(channels.data(), channels.data() + channels.size(), e.channels);
    e.backup = unescape_field(fields[8]);
    e.failure = unescape_field(fields[9]);
    return true;
}

bool parse_log_line(std::string_view line, log_record& record) {
    std::string reason;
    return parse_log_line(line, record, reason);
}

// Lines must be handed over in file order, from the first. A current line's link is the digest of
// the link before it joined to the line's own text up to and including the mark, since the digits
// cannot cover themselves. A refused line is counted in lines, but previous and link stay those of
// the last line accepted.
bool log_chain::follows(std::string_view line, std::string& reason) {
    ++lines;
    log_record record;
    if (!parse_log_line(line, record, reason)) {
        reason = "not a line of the log: " + reason;
        return false;
    }
    // The older form names the line before by its text, the current one by its link.
    const bool linked = record.form == chain_form::older
                            ? record.chain == (link_is_digest ? link : short_sha256(previous))
                            : record.chain == short_sha256(link + std::string(line.substr(
                                                                      0, line.size() - link_digits)));
    if (!linked) {
        // The current form's link covers the line itself: an edit of it shows on it.
        const char* whose = record.form == chain_form::older ? "its chain is not that of "
                                                             : "its link is not that of ";
        const char* which = lines == 1 ? "a first line" : "the line before";
        reason = std::string(whose) + which +
                 (record.form == chain_form::older ? "" : " and its own text");
        return false;
    }
    // The whole text is kept because an older line may come after a current one: link then holds
    // the carried link, while the older form needs the digest of the full line. After an older
    // line, link is that digest already and link_is_digest saves hashing it again.
    previous = std::string(line);
    link = record.form == chain_form::current ? record.chain : short_sha256(line);
    link_is_digest = record.form == chain_form::older;
    // Lines count from 1, so 0 can stand for "none seen yet".
    if (record.form == chain_form::current && first_current == 0) first_current = lines;
    return true;
}

std::string log_head_text(const log_head& head) {
    return std::to_string(head.lines) + "\t" + head.link + "\n";
}

// head is written only once the text has passed, and a count that overflows is refused by
// from_chars.
bool parse_log_head(std::string_view text, log_head& head) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab > 19 || !text.ends_with('\n')) return false;
    const std::string_view count = text.substr(0, tab);
    // The 2 drops the tab and the final line feed. The text ends in a line feed, so one stands
    // after the tab and the length cannot wrap below zero.
    const std::string_view link = text.substr(tab + 1, text.size() - tab - 2);
    if (count.find_first_not_of("0123456789") != std::string_view::npos || !is_link(link)) return false;
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), head.lines);
    if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size()) return false;
    head.link = std::string(link);
    return true;
}

void read_log_head(const std::string& path, log_source& source) {
    struct stat st {};
    const unique_fd fd = open_regular_file(path, O_RDONLY | O_NOFOLLOW, st);
    if (!fd.valid()) {
        // Only a name that does not exist counts as missing. Any other failure is unreadable and
        // carries a reason, so check_log can judge the two apart.
        if (errno == ENOENT && st.st_mode == 0) {
            source.head_state = log_source::head_kind::missing;
            return;
        }
        source.head_state = log_source::head_kind::unreadable;
        source.head_reason = reason_for_open("the head", st);
        return;
    }
    // The one byte beyond the limit makes a longer file show: 64 bytes read may be a head, 65
    // cannot.
    std::array<char, head_limit + 1> text{};
    ssize_t got;
    while ((got = ::pread(fd.get(), text.data(), text.size(), 0)) < 0 && errno == EINTR) {
    }
    if (got < 0) {
        source.head_state = log_source::head_kind::unreadable;
        source.head_reason = std::strerror(errno);
        return;
    }
    // An empty file ends here too, as it has no tab.
    if (static_cast<std::size_t>(got) > head_limit ||
        !parse_log_head(std::string_view(text.data(), static_cast<std::size_t>(got)), source.head)) {
        source.head_state = log_source::head_kind::unreadable;
        source.head_reason = "not a head of the log";
        return;
    }
    source.head_state = log_source::head_kind::present;
}

bool open_log(const std::string& path, log_source& source, std::string& reason) {
    // A source used before starts afresh, so no head or length of an earlier log is left in it.
    source = {};
    struct stat st {};
    source.fd = open_regular_file(path, O_RDONLY | O_NOFOLLOW, st);
    if (!source.fd.valid()) {
        if (errno != ENOENT || st.st_mode != 0) {
            reason = reason_for_open("the log", st);
            return false;
        }
        // No log yet; a head without one tells of a log taken away.
        read_log_head(log_head_path(path), source);
        return true;
    }
    source.exists = true;
    // The writer appends the line, then replaces the head, under its exclusive lock: under the
    // shared one the two agree.
    if (!lock(source.fd.get(), LOCK_SH) || ::fstat(source.fd.get(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // The length is taken under the lock, together with the head. each_log_line reads no further
    // than this, so lines appended after the unlock are not held against a head that was read
    // before them.
    source.length = st.st_size;
    read_log_head(log_head_path(path), source);
    lock(source.fd.get(), LOCK_UN);
    return true;
}

// Returns false only when reading fails; a take that returns false ends the walk early and the
// result is still true. The text of a line is a view into a buffer reused for the next one, so
// take must copy what it keeps.
bool each_log_line(const log_source& source, const std::function<bool(const log_line&)>& take,
                   std::string& reason) {
    if (!source.exists) return true;
    std::vector<char> chunk(64 * 1024);
    std::string text;
    log_line line;
    bool too_long = false;
    const auto give = [&](bool ended) {
        line.text = too_long ? std::string_view() : std::string_view(text);
        line.too_long = too_long;
        line.ended = ended;
        ++line.number;
        const bool go_on = take(line);
        text.clear();
        too_long = false;
        return go_on;
    };
    const auto gather = [&](std::string_view piece) {
        if (too_long) return;
        // Once over the limit, the rest of the line is skipped up to its line feed, so a line of
        // any length takes no more memory than the limit and a chunk.
        if (text.size() + piece.size() > log_line_limit) {
            too_long = true;
            text.clear();
            return;
        }
        text.append(piece);
    };
    off_t at = 0;
    while (at < source.length) {
        const auto wanted = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(chunk.size()), source.length - at));
        const ssize_t got = ::pread(source.fd.get(), chunk.data(), wanted, at);
        if (got < 0 && errno == EINTR) continue;
        // Nothing read before the recorded length means that the file has shrunk since open_log.
        if (got <= 0) {
            reason = got < 0 ? std::strerror(errno) : "it was cut short while it was read";
            return false;
        }
        at += got;
        std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
        // Lines may cross chunks: "ab\ncd" and then "e\n" give "ab" from the first chunk and "cde"
        // from the second.
        for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
            gather(rest.substr(0, lf));
            if (!give(true)) return true;
            rest.remove_prefix(lf + 1);
        }
        gather(rest);
    }
    // A last line without its line feed is still given, marked as not ended. too_long is asked as
    // well because text was emptied when the limit was passed.
    if (!text.empty() || too_long) give(false);
    return true;
}

bool log_check::sound() const {
    if (broken_at != 0 || read_failed) return false;
    switch (head) {
    case head_verdict::names_last:
    case head_verdict::not_yet:
    case head_verdict::older_build:
    case head_verdict::crash: return true;
    default: return false;
    }
}

log_check check_log(const log_source& source) {
    log_check check;
    log_chain chain;
    const bool with_head = source.head_state == log_source::head_kind::present;
    const std::size_t head_at = with_head ? source.head.lines : 0;
    // A head that counts 0 lines matches no line number, so it is compared with first_link.
    std::string link_at_head(first_link);
    std::size_t current_after = 0;  // lines of the current form after the head's
    const bool read = each_log_line(source, [&](const log_line& l) {
        check.lines = l.number;
        // The order decides which reason is told: a last line that breaks the chain and also lacks
        // its line feed is reported for the chain.
        if (l.too_long) {
            check.reason = "not a line of the log: " + std::string(log_line_too_long);
        } else if (!chain.follows(l.text, check.reason)) {
        } else if (!l.ended) {
            check.reason = "no line feed ends it";
        } else {
            if (l.number == head_at) link_at_head = chain.link;
            if (l.number > head_at && !own_link(l.text).empty()) {
                ++current_after;
                check.current_after_head = l.number;
            }
            return true;
        }
        check.broken_at = l.number;
        return false;
    }, check.reason);
    // A broken line stops the walk with true, so this stands for failed reads alone.
    check.read_failed = !read;
    check.first_current = chain.first_current;
    check.head_lines = head_at;
    if (check.broken_at != 0 || check.read_failed) return check;
    using v = log_check::head_verdict;
    if (source.head_state == log_source::head_kind::missing)
        check.head = chain.first_current == 0 ? v::not_yet : v::missing;
    else if (source.head_state == log_source::head_kind::unreadable)
        check.head = v::unreadable;
    else if (head_at > check.lines)
        check.head = v::ahead;
    else if (link_at_head != source.head.link)
        check.head = v::other_line;
    else if (head_at == check.lines)
        check.head = v::names_last;
    else
        check.head = current_after == 0 ? v::older_build : current_after == 1 ? v::crash : v::behind;
    return check;
}

}  // namespace axt
