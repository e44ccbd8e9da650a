// SPDX-License-Identifier: MIT
// Checks the point file parser on one input against a plain whole-string
// reader of the same format, fed in different piece sizes, and against a
// save and reload of what it read. Shared by the fuzz target and the corpus
// replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every check held, else a description of the first failure.
std::string CheckPointFileInput(const std::uint8_t* data, std::size_t size);
