#pragma once
// The network error texts in their two voices: a plain sentence, or a haiku chosen at random
// when the preference "HaikuErrorMessages" is on. Every text is a format with one "%s", which
// the caller fills with the failing address.

#include <span>

#include "zel/support/SupportDefs.h"

enum class NetErrorText { UnknownHost, Refused, FileNotFound, Generic, Timeout, Unauthorized };
enum class ErrorVoice { Plain, Haiku };

// The texts of one error: the plain sentence first, then its haiku.
std::span<const char* const> GetErrorTexts(NetErrorText error);

// The plain sentence, or the haiku that a draw of random bits picks (only the low 31 bits
// count, so any 32-bit generator serves).
const char* ChooseErrorText(NetErrorText error, ErrorVoice voice, uint32 randomBits);

// The getters the protocol layer calls: voice from the preference, randomness from the draw.
const char* GetErrorUnknownHost();
const char* GetErrorRefused();
const char* GetErrorFileNotFound();
const char* GetErrorGeneric();
const char* GetErrorTimeout();
const char* GetErrorUnauthorized();

// The preferences install a reader of "HaikuErrorMessages" at start-up; until then, and after
// a reset with null, that preference's default is used.
using HaikuPreferenceReader = bool (*)();
void SetHaikuPreferenceReader(HaikuPreferenceReader reader);

// The source of random bits; the C library's rand (seeded at start-up) until replaced, and
// again after a reset with null.
using RandomBitsSource = uint32 (*)();
void SetRandomBitsSource(RandomBitsSource source);
