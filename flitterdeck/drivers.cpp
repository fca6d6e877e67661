/*
 * Fills the state's fixed driver table one entry per call and looks up the chosen entry, with
 * driverCount serving as both next free slot and upper bound.
 */
#include "flitterdeck/drivers.h"

#include <cstdio>

namespace flitterdeck {

bool recordDriver(FlitterdeckState& s, const platform::DriverIdentity* identity, const char* description,
                  const char* name) {
    if (s.driverCount >= kMaxDrivers) return false;
    DriverEntry& e = s.driverTable[s.driverCount];
    e = DriverEntry{};
    e.hasIdentity = identity != nullptr;
    if (identity) e.identity = *identity;
    std::snprintf(e.name, sizeof e.name, "%s", name ? name : "");
    std::snprintf(e.description, sizeof e.description, "%s", description ? description : "");
    ++s.driverCount;
    // The call that fills the last slot already returns false, so it is stored all the same.
    return s.driverCount < kMaxDrivers;
}

const char* chosenDriverDescription(const FlitterdeckState& s) {
    if (s.driverIndex < 0 || s.driverIndex >= s.driverCount) return "";
    return s.driverTable[s.driverIndex].description;
}

}  // namespace flitterdeck
