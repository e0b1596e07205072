// Fuzzing - one input through the reader as the host drives it, the scene walked, drawn and released.
#pragma once

#include <cstddef>
#include <cstdint>

// Parses the bytes with a fresh ParserPly whose echo is collected (not
// silenced), decoding on three threads when the size is even, checks that
// the body's work stayed within what the input pays for, then reads every
// point and index of the scene it hands over, prints the scene's summary,
// draws it into a 256x256 image and releases it.
// Returns normally for any input; a fault shows as a crash, an abort or a
// sanitizer report. Leaves nothing allocated.
void FuzzOneInput(const std::uint8_t* data, std::size_t size);
