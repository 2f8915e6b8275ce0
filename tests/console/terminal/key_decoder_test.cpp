/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the keys that come out with PC key codes.
 * Bytes go in through feed, finished keys are fetched with take until it has none, and timeOut
 * stands for the pause after which an unfinished sequence must be settled. Tables cover escape
 * sequences, ordinary characters and refused input; the single tests cover what depends on timing,
 * on split reads or on neighbouring bytes.
 */
#include "console/terminal/KeyDecoder.h"
#include "support/keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amort {
namespace {

// With thenTimeOut false, only keys that are complete from their bytes alone come back, so a case
// that passes that way shows that no delay is needed.
std::vector<Key> decodeAll(std::string_view bytes, bool thenTimeOut = true) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    if (thenTimeOut) {
        decoder.timeOut();
    }
    std::vector<Key> keys;
    while (auto key = decoder.take()) {
        keys.push_back(*key);
    }
    return keys;
}

struct SequenceCase {
    const char* name;
    std::string bytes;
    Key key;
};

// The second parameter carries the modifier: 2 is shift, 3 alt and 5 ctrl, so "1;5D" is ctrl-left.
// Shift-up has no code of its own here and falls back to plain up. The bytes of alt-1 are written
// as two literals because a hex escape takes in every hex digit after it, and the 1 would become
// part of the escape.
const SequenceCase sequenceCases[] = {
    {"up", "\x1b[A", extendedKey(scanCodes::up)},
    {"down", "\x1b[B", extendedKey(scanCodes::down)},
    {"right", "\x1b[C", extendedKey(scanCodes::right)},
    {"left", "\x1b[D", extendedKey(scanCodes::left)},
    {"up in application mode", "\x1bOA", extendedKey(scanCodes::up)},
    {"home", "\x1b[H", extendedKey(scanCodes::home)},
    {"home vt220", "\x1b[1~", extendedKey(scanCodes::home)},
    {"home rxvt", "\x1b[7~", extendedKey(scanCodes::home)},
    {"end", "\x1b[F", extendedKey(scanCodes::end)},
    {"end vt220", "\x1b[4~", extendedKey(scanCodes::end)},
    {"insert", "\x1b[2~", extendedKey(scanCodes::insert)},
    {"delete", "\x1b[3~", extendedKey(scanCodes::del)},
    {"page up", "\x1b[5~", extendedKey(scanCodes::pageUp)},
    {"page down", "\x1b[6~", extendedKey(scanCodes::pageDown)},
    {"F1", "\x1bOP", extendedKey(scanCodes::f1)},
    {"F1 vt220", "\x1b[11~", extendedKey(scanCodes::f1)},
    {"F1 linux console", "\x1b[[A", extendedKey(scanCodes::f1)},
    {"F5 linux console", "\x1b[[E", functionKey(5)},
    {"F4", "\x1bOS", functionKey(4)},
    {"F5", "\x1b[15~", functionKey(5)},
    {"F10", "\x1b[21~", functionKey(10)},
    {"F11", "\x1b[23~", extendedKey(scanCodes::f11)},
    {"F12", "\x1b[24~", extendedKey(scanCodes::f12)},
    {"ctrl-left", "\x1b[1;5D", extendedKey(scanCodes::ctrlLeft)},
    {"ctrl-right", "\x1b[1;5C", extendedKey(scanCodes::ctrlRight)},
    {"ctrl-end", "\x1b[1;5F", extendedKey(scanCodes::ctrlEnd)},
    {"ctrl-page-down", "\x1b[6;5~", extendedKey(scanCodes::ctrlPageDown)},
    {"ctrl-home", "\x1b[1;5H", extendedKey(scanCodes::ctrlHome)},
    {"ctrl-page-up", "\x1b[5;5~", extendedKey(scanCodes::ctrlPageUp)},
    {"ctrl-F1", "\x1b[1;5P", extendedKey(scanCodes::ctrlF1)},
    {"shift-F1", "\x1b[1;2P", extendedKey(scanCodes::shiftF1)},
    {"alt-F1", "\x1b[1;3P", extendedKey(scanCodes::altF1)},
    {"ctrl-F12", "\x1b[24;5~", extendedKey(scanCodes::ctrlF12)},
    {"shift-up is up", "\x1b[1;2A", extendedKey(scanCodes::up)},
    {"ctrl-left rxvt", "\x1bOd", extendedKey(scanCodes::ctrlLeft)},
    {"ctrl-page-down rxvt", "\x1b[6^", extendedKey(scanCodes::ctrlPageDown)},
    {"shift-tab", "\x1b[Z", extendedKey(scanCodes::backTab)},
    {"alt-x", "\x1bx", altLetter('x')},
    {"alt-Q", "\x1bQ", altLetter('q')},
    {"alt-1",
     "\x1b"
     "1",
     extendedKey(scanCodes::altOne)},
    {"alt-enter", "\x1b\r", extendedKey(scanCodes::altEnter)},
};

TEST(KeyDecoder, SequencesBecomePcScanCodes) {
    for (const auto& sequence : sequenceCases) {
        EXPECT_EQ(decodeAll(sequence.bytes, false), std::vector<Key>{sequence.key})
            << sequence.name;
    }
}

struct OrdinaryCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

// Characters beyond ASCII arrive as UTF-8 and leave as code page 437 numbers: the two bytes of e
// acute become 130. The ctrl-@ case builds its string with a length, since a literal holding just
// a zero byte would convert to an empty string.
const OrdinaryCase ordinaryCases[] = {
    {"letters", "ab", {ordinaryKey('a'), ordinaryKey('b')}},
    {"enter", "\r", {keys::enter}},
    {"backspace as DEL", "\x7f", {keys::backspace}},
    {"backspace as ^H", "\b", {keys::backspace}},
    {"tab", "\t", {keys::tab}},
    {"ctrl letters", "\x01\x1a", {ordinaryKey(1), ordinaryKey(26)}},
    {"ctrl-@", std::string(1, '\0'), {extendedKey(scanCodes::ctrlTwo)}},
    {"e acute", "\xc3\xa9", {ordinaryKey(130)}},
    {"pound sign", "\xc2\xa3", {ordinaryKey(156)}},
    {"box corner", "\xe2\x95\x94", {ordinaryKey(201)}},
};

TEST(KeyDecoder, OrdinaryKeysAndUtf8CharactersBecomeTheirCodes) {
    for (const auto& ordinary : ordinaryCases) {
        EXPECT_EQ(decodeAll(ordinary.bytes, false), ordinary.keys) << ordinary.name;
    }
}

TEST(KeyDecoder, LoneEscWaitsThenIsTheEscKeyAfterTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.hasKey());
    // Esc is also the first byte of every sequence, so it can't be reported until the delay has
    // passed without more input.
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.timeOut();
    EXPECT_EQ(decoder.take(), keys::esc);
    EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsStillOneKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    // The cut falls inside the parameters, so they have to survive from one feed to the next.
    decoder.feed("[1;");
    EXPECT_FALSE(decoder.hasKey());
    decoder.feed("5D");
    EXPECT_EQ(decoder.take(), extendedKey(scanCodes::ctrlLeft));
    EXPECT_FALSE(decoder.hasKey());
}

TEST(KeyDecoder, EscTwiceIsEscThenTheNextSequence) {
    // The second Esc settles the first as a key and opens a sequence itself, so no delay is needed
    // here. In the next check nothing follows the second one, and it takes the time-out to release
    // it.
    EXPECT_EQ(decodeAll("\x1b\x1b[A", false),
              (std::vector<Key>{keys::esc, extendedKey(scanCodes::up)}));
    EXPECT_EQ(decodeAll("\x1b\x1b"), (std::vector<Key>{keys::esc, keys::esc}));
}

TEST(KeyDecoder, EscBeforeAKeyWithoutAltFormIsEscThenTheKey) {
    // Alt-enter has a code but alt-tab has none here, so both bytes come out as keys of their own
    // instead of being refused.
    EXPECT_EQ(decodeAll("\x1b\t", false), (std::vector<Key>{keys::esc, keys::tab}));
}

// Unknown or hostile input is dropped whole, and the keys around it still arrive.
struct RefusedCase {
    const char* name;
    std::string bytes;
};

// The last two cases are well-formed UTF-8. The euro sign has no place in the code page; the
// smiling face is the glyph drawn for code 1, and typing it must not produce that control code.
const RefusedCase refusedCases[] = {
    {"unknown final", "\x1b[1;5X"},
    {"unknown number", "\x1b[99~"},
    {"private parameters", "\x1b[?1;2c"},
    {"mouse report", "\x1b[<0;12;5M"},
    {"focus event", "\x1b[I"},
    {"too many parameters", "\x1b[1;5;7A"},
    {"huge parameter", "\x1b[123456789~"},
    {"overlong sequence", "\x1b[1111111111111111111111111111111A"},
    {"control byte inside", "\x1b[1\x01~"},
    {"linux console unknown", "\x1b[[Z"},
    {"stray continuation", "\x80"},
    {"overlong utf-8", "\xc0\xaf"},
    {"truncated utf-8", "\xe2\x95"},
    {"surrogate", "\xed\xa0\x80"},
    {"beyond unicode", "\xf4\x90\x80\x80"},
    {"invalid lead", "\xff"},
    {"not in the code page", "\xe2\x82\xac"},
    {"ctrl glyph typed", "\xe2\x98\xba"},
};

TEST(KeyDecoder, UnknownSequencesAndBrokenUtf8AreRefusedWithoutLosingNeighbours) {
    for (const auto& refused : refusedCases) {
        KeyDecoder decoder;
        decoder.feed("a");
        decoder.feed(refused.bytes);
        // Settles cases that stop halfway, such as the truncated UTF-8, before the next key
        // arrives; otherwise "b" would be read as their continuation.
        decoder.timeOut();
        decoder.feed("b");
        std::vector<Key> keys;
        while (auto key = decoder.take()) {
            keys.push_back(*key);
        }
        EXPECT_EQ(keys, (std::vector<Key>{ordinaryKey('a'), ordinaryKey('b')})) << refused.name;
        // A lower bound, because one case may hold several bad bytes and the test does not fix how
        // they are counted.
        EXPECT_GE(decoder.refusedCount(), 1) << refused.name;
    }
}

TEST(KeyDecoder, BrokenUtf8FollowedAtOnceByAKeyKeepsTheKey) {
    // The byte that breaks a character is not part of it: "z" can't continue the two bytes before
    // it, so they are dropped and it is decoded afresh. In the next check the same holds for an
    // Esc that starts a sequence.
    EXPECT_EQ(decodeAll("\xe2\x95z", false), std::vector<Key>{ordinaryKey('z')});
    EXPECT_EQ(decodeAll("\xc3\x1b[A", false), std::vector<Key>{extendedKey(scanCodes::up)});
}

TEST(KeyDecoder, UnfinishedSequenceAtTheDelayIsRefused) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1;5");
    decoder.timeOut();
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_FALSE(decoder.waitingForMore());
    // All five bytes count as one refusal, and none of them comes out as a typed character.
    EXPECT_EQ(decoder.refusedCount(), 1);
}

TEST(KeyDecoder, EscBracketAloneAtTheDelayIsAltBracket) {
    // These two bytes begin most of the sequences above and are also what alt-[ sends, so only the
    // delay can tell them apart.
    EXPECT_EQ(decodeAll("\x1b["), std::vector<Key>{extendedKey(scanCodes::altLeftBracket)});
}

// A flood of random bytes must neither crash nor leave the decoder stuck: afterwards a plain
// key still comes through.
TEST(KeyDecoder, FloodOfRandomBytesLeavesTheDecoderUsable) {
    KeyDecoder decoder;
    unsigned state = 12345;
    std::string noise;
    for (int i = 0; i < 100000; ++i) {
        // The fixed seed makes each run feed the same bytes. Unsigned arithmetic wraps by
        // definition, and the shift skips the low bits, which repeat after short periods in such a
        // generator.
        state = state * 1103515245 + 12345;
        noise.push_back(static_cast<char>(state >> 16));
    }
    decoder.feed(noise);
    while (decoder.take()) {
    }
    // The noise may stop inside a sequence. Timing out settles that rest, and the second loop
    // removes any key it yields, so that "q" is neither swallowed nor preceded by another key.
    decoder.timeOut();
    while (decoder.take()) {
    }
    decoder.feed("q");
    EXPECT_EQ(decoder.take(), ordinaryKey('q'));
}

} // namespace
} // namespace amort
