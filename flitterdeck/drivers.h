// The table of display drivers found at start-up: at most five entries, each
// with its identity (none for the primary display), name and description.
#pragma once
#include "flitterdeck/state.h"

namespace flitterdeck {

// Stores the driver at index driverCount (name cut to 49 characters,
// description to 99) and counts it. Returns whether the enumeration should
// go on: false once the table is full.
bool recordDriver(FlitterdeckState& s, const platform::DriverIdentity* identity, const char* description,
                  const char* name);

// The description of the chosen driver (driverTable at driverIndex).
const char* chosenDriverDescription(const FlitterdeckState& s);

}  // namespace flitterdeck
