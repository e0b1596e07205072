// ostrel's HTML page - the points a page of a very large cloud keeps: a uniform subsample, the same on
// every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Clouds of more points than this are kept as a subsample in the page
// (unless --html-all): measured with bench/html_load.mjs (bench/README.md),
// a page of this many points is 80 MB, decoded in about a second and drawn
// at once on a GPU (13 s to the first frame on the CPU); one of 20 million
// is 320 MB and 76 s.
constexpr std::size_t kMostPagePoints = 5000000;

// `kept` of the indices 0 to count - 1, ascending: the range cut into
// `kept` runs as even as can be, and from each one index at a place given
// by a hash of the run's number, so that the subsample is spread evenly and
// follows no stride of the file's order. All of them when kept >= count.
// Throws std::bad_alloc.
std::vector<std::uint32_t> UniformSubsample(std::size_t count, std::size_t kept);
