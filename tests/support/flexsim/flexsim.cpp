// A stand-in for the Point terminal's Flex driver library: the entry points of both the
// IP and the serial library, answering as a script says and recording every call. Tests
// load it where the program loads the real library; copied into the installation folder
// under the library's name it answers for the program when a card payment is tried by
// hand (FLEXSIM_SCRIPT may name a script file).
//
// Script lines, "key=value":
//   result=6 0        results of the card transactions in turn (the last one repeats)
//   admin=24          the answer of flxNorAdmin (issuer number + 20)
//   open=100          the status of flxOpen / flxOpenRS232
//   endofday=0, totalreport=0
//   card=...          sent by callback 0 at the start of a card transaction
//   display=l1|l2     two display lines by callback 2 (one line per screen, in order)
//   receipt=...       a piece of the card receipt by callback 1 ("\n" is a line break,
//                     "{belop}" the amount in kroner)
//   zreceipt=...      a piece of the receipt of the total report and the end of day
//   lastreceipt=...   what flxLastReceipt sends
//   cancelpolls=3     callback 3 is polled this often; a nonzero answer stops the
//   cancelresult=20   transaction with this result
//   delay=0           milliseconds between the steps

#include "payments/terminal/FlexAbi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#define FLEXSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::u16string utf16(const std::string &s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        int n = 0;
        if (c >= 0xF0)
            cp = c & 0x07, n = 3;
        else if (c >= 0xE0)
            cp = c & 0x0F, n = 2;
        else if (c >= 0xC0)
            cp = c & 0x1F, n = 1;
        ++i;
        for (int k = 0; k < n && i < s.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string utf8(const char16_t *p)
{
    std::string out;
    for (; p && *p; ++p) {
        char32_t cp = *p;
        if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

struct State
{
    std::vector<int> results{0};
    size_t nextResult = 0;
    int admin = 24, open = 100, endOfDay = 0, totalReport = 0;
    std::string card;
    std::vector<std::pair<std::string, std::string>> display;
    std::vector<std::string> receipt, zreceipt, lastReceipt;
    int cancelPolls = 0, cancelResult = 20, delayMs = 0;
    std::string calls;
    void *callbacks[4] = {nullptr, nullptr, nullptr, nullptr};
};

State &state()
{
    static State s;
    return s;
}

std::string unescape(std::string v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

void apply(const std::string &script)
{
    State &s = state();
    void *callbacks[4];
    std::memcpy(callbacks, s.callbacks, sizeof callbacks);
    s = State();
    std::memcpy(s.callbacks, callbacks, sizeof callbacks);
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        const int n = std::atoi(value.c_str());
        if (key == "result") {
            s.results.clear();
            std::istringstream r(value);
            int x;
            while (r >> x)
                s.results.push_back(x);
            if (s.results.empty())
                s.results.push_back(0);
        } else if (key == "admin") {
            s.admin = n;
        } else if (key == "open") {
            s.open = n;
        } else if (key == "endofday") {
            s.endOfDay = n;
        } else if (key == "totalreport") {
            s.totalReport = n;
        } else if (key == "card") {
            s.card = value;
        } else if (key == "display") {
            const size_t bar = value.find('|');
            s.display.emplace_back(value.substr(0, bar), bar == std::string::npos
                                                             ? std::string()
                                                             : value.substr(bar + 1));
        } else if (key == "receipt") {
            s.receipt.push_back(unescape(value));
        } else if (key == "zreceipt") {
            s.zreceipt.push_back(unescape(value));
        } else if (key == "lastreceipt") {
            s.lastReceipt.push_back(unescape(value));
        } else if (key == "cancelpolls") {
            s.cancelPolls = n;
        } else if (key == "cancelresult") {
            s.cancelResult = n;
        } else if (key == "delay") {
            s.delayMs = n;
        }
    }
}

void record(const std::string &call)
{
    state().calls += call + "\n";
}

void pause()
{
    if (state().delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(state().delayMs));
}

void sendText(int number, const std::string &text)
{
    if (void *cb = state().callbacks[number]) {
        const std::u16string t = utf16(text);
        reinterpret_cast<FlxKvitteringCallback>(cb)(t.c_str());
    }
}

void sendReceipt(const std::vector<std::string> &pieces, int amount)
{
    char belop[32];
    std::snprintf(belop, sizeof belop, "%d,%02d", amount / 100, std::abs(amount % 100));
    for (std::string piece : pieces) {
        for (size_t at; (at = piece.find("{belop}")) != std::string::npos;)
            piece.replace(at, 7, belop);
        sendText(1, piece);
    }
}

// The defaults of a trial by hand: a terminal that shows what it does and approves.
__attribute__((constructor)) void loaded()
{
    if (const char *log = std::getenv("FLEXSIM_LOADLOG")) {
        Dl_info info;
        if (dladdr(reinterpret_cast<void *>(&loaded), &info) && info.dli_fname)
            std::ofstream(log, std::ios::app) << info.dli_fname << "\n";
    }
    std::string script = "display=SETT INN KORT|\ndisplay=TAST PIN|OG OK\n"
                         "display=VENNLIGST VENT|\ndisplay=GODKJENT|\ndelay=700\n"
                         "card=************1234\n"
                         "receipt=   BANKTERMINAL (SIMULATOR)\\n\\nKJØP           NOK {belop}\\n"
                         "KORT: ************1234\\n\\nGODKJENT\\n\n"
                         "zreceipt=   BANKTERMINAL (SIMULATOR)\\nAVSTEMMING\\n\\nTOTALT OK\\n\n"
                         "admin=24\n";
    if (const char *file = std::getenv("FLEXSIM_SCRIPT")) {
        std::ifstream in(file);
        std::stringstream b;
        b << in.rdbuf();
        script = b.str();
    }
    apply(script);
}

int cardTransaction(int type, int amount, int currency, int r1, int r2, int purchase,
                    const char16_t *t1, const char16_t *t2, int r3, int r4)
{
    State &s = state();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "flxNorCardTransaction(%d, %d, %d, %d, %d, %d, \"%s\", \"%s\", %d, %d)", type,
                  amount, currency, r1, r2, purchase, utf8(t1).c_str(), utf8(t2).c_str(), r3, r4);
    record(buf);
    if (!s.card.empty())
        sendText(0, s.card);
    for (const auto &[l1, l2] : s.display) {
        if (void *cb = s.callbacks[2]) {
            char16_t a[FlxDisplayLineLength + 1] = {}, b[FlxDisplayLineLength + 1] = {};
            const std::u16string u1 = utf16(l1), u2 = utf16(l2);
            u1.copy(a, FlxDisplayLineLength);
            u2.copy(b, FlxDisplayLineLength);
            reinterpret_cast<FlxDisplayCallback>(cb)(a, b);
        }
        pause();
    }
    for (int i = 0; i < s.cancelPolls; ++i) {
        if (void *cb = s.callbacks[3]) {
            if (reinterpret_cast<FlxAvbrytCallback>(cb)() != 0) {
                record("avbrutt");
                return s.cancelResult;
            }
        }
        pause();
    }
    sendReceipt(s.receipt, amount);
    const int r = s.results[std::min(s.nextResult, s.results.size() - 1)];
    ++s.nextResult;
    return r;
}

} // namespace

// ---- the scripting side, for tests

FLEXSIM_EXPORT void flexsim_script(const char *script)
{
    apply(script ? script : "");
}

FLEXSIM_EXPORT const char *flexsim_calls()
{
    return state().calls.c_str();
}

// ---- the driver library's entry points

FLEXSIM_EXPORT int32_t flxOpen(const char16_t *address, int32_t port)
{
    record("flxOpen(" + utf8(address) + ", " + std::to_string(port) + ")");
    return state().open;
}

FLEXSIM_EXPORT int32_t flxOpenRS232()
{
    record("flxOpenRS232()");
    return state().open;
}

FLEXSIM_EXPORT int32_t flxClose()
{
    record("flxClose()");
    return 0;
}

FLEXSIM_EXPORT int32_t flxCloseRS232()
{
    record("flxCloseRS232()");
    return 0;
}

FLEXSIM_EXPORT int32_t flxInitCallback(int32_t number, void *function)
{
    record("flxInitCallback(" + std::to_string(number) + ")");
    if (number >= 0 && number < 4)
        state().callbacks[number] = function;
    return 0;
}

FLEXSIM_EXPORT int32_t flxNorCardTransaction(int32_t type, int32_t amount, int32_t currency,
                                             int32_t r1, int32_t r2, int32_t purchase,
                                             const char16_t *t1, const char16_t *t2, int32_t r3,
                                             int32_t r4)
{
    return cardTransaction(type, amount, currency, r1, r2, purchase, t1, t2, r3, r4);
}

FLEXSIM_EXPORT int32_t flxLastReceipt()
{
    record("flxLastReceipt()");
    sendReceipt(state().lastReceipt, 0);
    return 0;
}

FLEXSIM_EXPORT int32_t flxNorAdmin(int32_t function, void *, void *)
{
    record("flxNorAdmin(" + std::to_string(function) + ")");
    return state().admin;
}

#ifndef FLEXSIM_WITHOUT_END_OF_DAY
FLEXSIM_EXPORT int32_t flxEndOfDay()
{
    record("flxEndOfDay()");
    sendReceipt(state().zreceipt, 0);
    return state().endOfDay;
}
#endif

FLEXSIM_EXPORT int32_t flxTotalReport()
{
    record("flxTotalReport()");
    sendReceipt(state().zreceipt, 0);
    return state().totalReport;
}
