#include "platform/account/Nonce.h"

#include <QCryptographicHash>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <sys/random.h>

namespace tempello::account {

namespace {

constexpr int kBytesARound = 16;

}  // namespace

std::optional<std::uint8_t> systemRandomByte() {
  std::uint8_t byte = 0;
  ssize_t got;
  do {
    got = getrandom(&byte, 1, 0);
  } while (got == -1 && errno == EINTR);
  if (got != 1) return std::nullopt;
  return byte;
}

std::string randomNonce(int length, const RandomByte& randomByte) {
  if (length < 1) throw std::invalid_argument("a nonce has at least one character");
  std::string nonce;
  int remaining = length;
  while (remaining > 0) {
    std::array<std::uint8_t, kBytesARound> bytes{};
    for (std::uint8_t& byte : bytes) {
      const std::optional<std::uint8_t> drawn = randomByte();
      if (!drawn) {
        std::cerr << "Unable to generate nonce. getrandom failed with errno " << errno << std::endl;
        std::abort();
      }
      byte = *drawn;
    }
    for (std::uint8_t byte : bytes) {
      if (remaining > 0 && byte < 64) {
        nonce += kNonceAlphabet[byte];
        --remaining;
      }
    }
  }
  return nonce;
}

std::string requestNonce(const std::string& rawNonce) {
  return QCryptographicHash::hash(QByteArray::fromStdString(rawNonce), QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace tempello::account
