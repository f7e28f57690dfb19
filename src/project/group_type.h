#pragma once

#include "project/named_enum.h"

namespace qv {

// The kind of a timeline block.
enum class GroupType { Zoom, Timeline, Layout };

inline constexpr NamedEnum<GroupType, 3> groupTypeNames{{{
    {GroupType::Zoom, "ZOOM"},
    {GroupType::Timeline, "TIMELINE"},
    {GroupType::Layout, "LAYOUT"},
}}};

// The camera layout while a layout block is in force.
enum class LayoutGroupType { Normal, Closed, Fullscreen, Base };

inline constexpr NamedEnum<LayoutGroupType, 4> layoutGroupTypeNames{{{
    {LayoutGroupType::Normal, "normal"},
    {LayoutGroupType::Closed, "closed"},
    {LayoutGroupType::Fullscreen, "fullscreen"},
    {LayoutGroupType::Base, "base"},
}}};

// A track of the editor's timeline.
enum class TrackType { None, Video, Zoom, Layout };

} // namespace qv
