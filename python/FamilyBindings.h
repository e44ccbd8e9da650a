// SPDX-License-Identifier: MIT
// The scheme families in the Python module: refine with a parameter, the
// analysis of a scheme's mask, and the list of the families.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "refine/SchemeFamilies.h"

// Registers quorv.refine for the family names (before the module's own
// refine, which then takes every other name), quorv.analyze and
// quorv.families.
void RegisterFamilies(pybind11::module_& m);

// The member a family and the keyword arguments w=, degree= and mask= name,
// as quorv.refine takes them: a keyword of another family, a missing mask or
// a parameter that makes no member raises ValueError.
SchemeParameters FamilyMember(Family family, std::optional<double> w, std::optional<int> degree,
                              std::optional<std::vector<double>> mask);
