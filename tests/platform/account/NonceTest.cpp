#include "platform/account/Nonce.h"

#include <gtest/gtest.h>

#include <deque>

namespace tempello::account {
namespace {

// A random source that gives these bytes in order, counting the calls.
struct ScriptedBytes {
  std::deque<std::uint8_t> bytes;
  int calls = 0;
  RandomByte source() {
    return [this]() -> std::optional<std::uint8_t> {
      ++calls;
      if (bytes.empty()) return std::uint8_t{255};
      const std::uint8_t byte = bytes.front();
      bytes.pop_front();
      return byte;
    };
  }
};

TEST(Nonce, BytesBelowSixtyFourPickTheirCharacterAndTheRestAreDiscardedSixteenAtATime) {
  // 64 and above are discarded; the round of 16 is drawn whole, one byte a call.
  ScriptedBytes script{{0, 64, 63, 255, 22, 1}};
  EXPECT_EQ(randomNonce(4, script.source()), "0_M1");
  EXPECT_EQ(script.calls, 16);

  ScriptedBytes twoRounds{{200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 5, 7}};
  EXPECT_EQ(randomNonce(2, twoRounds.source()), "57");
  EXPECT_EQ(twoRounds.calls, 32) << "one usable byte in the first round: a second round is drawn";
}

TEST(Nonce, TheAlphabetLacksW) {
  EXPECT_EQ(std::string(kNonceAlphabet).size(), 64u);
  EXPECT_EQ(std::string(kNonceAlphabet).find('W'), std::string::npos);
  EXPECT_EQ(kNonceAlphabet[0], '0');
  EXPECT_EQ(kNonceAlphabet[63], '_');
  EXPECT_EQ(kNonceAlphabet[32], 'X') << "V is followed by X";
}

TEST(Nonce, SystemNoncesHaveThirtyTwoCharactersOfTheAlphabet) {
  std::string previous;
  for (int i = 0; i < 200; ++i) {
    const std::string nonce = randomNonce(32);
    ASSERT_EQ(nonce.size(), 32u);
    for (char c : nonce) ASSERT_NE(std::string(kNonceAlphabet).find(c), std::string::npos) << nonce;
    EXPECT_NE(nonce, previous);
    previous = nonce;
  }
}

TEST(Nonce, TheRequestNonceIsTheSha256InLowerCaseHex) {
  EXPECT_EQ(requestNonce(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(requestNonce("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(NonceDeathTest, AFailingRandomSourceEndsTheProgramWithAMessage) {
  const RandomByte failing = []() -> std::optional<std::uint8_t> {
    errno = ENOSYS;
    return std::nullopt;
  };
  EXPECT_DEATH(randomNonce(32, failing), "Unable to generate nonce. getrandom failed with errno 38");
}

}  // namespace
}  // namespace tempello::account
