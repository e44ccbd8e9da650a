// SPDX-License-Identifier: MIT
// The scheme families in the Python module: refine with a parameter, the
// analysis of a scheme's mask, and the list of the families.
#pragma once

#include <pybind11/pybind11.h>

// Registers quorv.refine for the family names (before the module's own
// refine, which then takes every other name), quorv.analyze and
// quorv.families.
void RegisterFamilies(pybind11::module_& m);
