#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tempello::account {

// The 64 characters a sign-in nonce is made of, in this order: the upper-case
// letters lack "W".
inline constexpr char kNonceAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";

// One random byte from the operating system's secure source, or none when it
// fails (with errno set).
using RandomByte = std::function<std::optional<std::uint8_t>()>;
// getrandom(2), one byte a call.
std::optional<std::uint8_t> systemRandomByte();

// A random nonce of `length` characters (at least 1) of kNonceAlphabet: bytes
// are drawn 16 at a time, one a call, and each byte below 64 picks the
// character at that index while characters are still wanted; the others are
// discarded. A failing random source ends the program: a sign-in without a
// secret nonce cannot be made safe.
std::string randomNonce(int length, const RandomByte& randomByte = systemRandomByte);

// What the sign-in request carries for a raw nonce: the SHA-256 of its UTF-8
// bytes as 64 lower-case hexadecimal digits.
std::string requestNonce(const std::string& rawNonce);

}  // namespace tempello::account
