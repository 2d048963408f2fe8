#pragma once

// The calling convention of the Point terminal's Flex driver libraries, as this program
// binds them. Texts are UTF-16 and zero-terminated (the libraries' wide strings); every
// number is a 32-bit integer. Both libraries export the same names but for opening and
// closing: the IP library has flxOpen/flxClose, the serial one flxOpenRS232/flxCloseRS232.

#include <cstdint>

#if defined(_WIN32)
#define MOLVEX_FLEX_CALL __cdecl
#else
#define MOLVEX_FLEX_CALL
#endif

extern "C" {

// Callback 0: the card number (masked by the terminal). Returns 1.
using FlxKortnummerCallback = int32_t(MOLVEX_FLEX_CALL *)(const char16_t *cardNumber);
// Callback 1: a piece of the receipt. Returns 1.
using FlxKvitteringCallback = int32_t(MOLVEX_FLEX_CALL *)(const char16_t *text);
// Callback 2: the two display lines, each an array of 21 characters.
using FlxDisplayCallback = void(MOLVEX_FLEX_CALL *)(const char16_t *line1, const char16_t *line2);
// Callback 3: polled while a transaction runs; nonzero asks the terminal to stop.
using FlxAvbrytCallback = int32_t(MOLVEX_FLEX_CALL *)();

using FlxOpenIpFn = int32_t(MOLVEX_FLEX_CALL *)(const char16_t *address, int32_t port);
using FlxOpenSerialFn = int32_t(MOLVEX_FLEX_CALL *)();
using FlxCloseFn = int32_t(MOLVEX_FLEX_CALL *)();
using FlxInitCallbackFn = int32_t(MOLVEX_FLEX_CALL *)(int32_t number, void *function);
using FlxNorCardTransactionFn = int32_t(MOLVEX_FLEX_CALL *)(
    int32_t transactionType, int32_t amount, int32_t currency, int32_t reserved1, int32_t reserved2,
    int32_t purchaseAmount, const char16_t *text1, const char16_t *text2, int32_t reserved3,
    int32_t reserved4);
using FlxLastReceiptFn = int32_t(MOLVEX_FLEX_CALL *)();
using FlxNorAdminFn = int32_t(MOLVEX_FLEX_CALL *)(int32_t function, void *in, void *out);
using FlxEndOfDayFn = int32_t(MOLVEX_FLEX_CALL *)();
using FlxTotalReportFn = int32_t(MOLVEX_FLEX_CALL *)();
}

// The width of one display line of callback 2.
inline constexpr int FlxDisplayLineLength = 21;
