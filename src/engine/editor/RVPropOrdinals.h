// Published properties read and written as ordinals by the item-property undo: integers,
// Booleans and enumerations as they are, a set (a cell's options) as the bit mask of its members.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Persistent.h"

// Whether the property can travel as an ordinal.
inline bool RVHasOrdinal(const TPropInfo* Prop) {
  return Prop && ((Prop->GetOrd && Prop->SetOrd) || (Prop->GetSet && Prop->SetSet));
}

inline std::int64_t RVGetOrdinal(const TPropInfo* Prop, TPersistent& Object) {
  if (Prop->GetOrd) return Prop->GetOrd(Object);
  std::int64_t Mask = 0;
  for (int m : Prop->GetSet(Object))
    if (m >= 0 && m < 63) Mask |= std::int64_t{1} << m;
  return Mask;
}

inline void RVSetOrdinal(const TPropInfo* Prop, TPersistent& Object, std::int64_t Value) {
  if (Prop->SetOrd) {
    Prop->SetOrd(Object, Value);
    return;
  }
  std::vector<int> Members;
  for (int i = 0; i < 63; ++i)
    if (Value & (std::int64_t{1} << i)) Members.push_back(i);
  Prop->SetSet(Object, Members);
}
