#include "ui/sidebar/sidebar_library_slots.h"

namespace qv {

namespace {

SidebarLibrarySlots::BackgroundPickerMaker& backgroundPickerMaker() {
    static SidebarLibrarySlots::BackgroundPickerMaker maker;
    return maker;
}

SidebarLibrarySlots::WatermarksPageMaker& watermarksPageMaker() {
    static SidebarLibrarySlots::WatermarksPageMaker maker;
    return maker;
}

QWidget* emptySlot(const char* name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(QString::fromLatin1(name));
    return slot;
}

} // namespace

void SidebarLibrarySlots::setBackgroundPickerMaker(BackgroundPickerMaker maker) {
    backgroundPickerMaker() = std::move(maker);
}

void SidebarLibrarySlots::setWatermarksPageMaker(WatermarksPageMaker maker) {
    watermarksPageMaker() = std::move(maker);
}

QWidget* SidebarLibrarySlots::makeBackgroundPicker(TimelineViewModel& model, BackgroundType type, QWidget* parent) {
    if (const auto& maker = backgroundPickerMaker())
        if (QWidget* picker = maker(model, type, parent))
            return picker;
    return emptySlot("backgroundPickerSlot", parent);
}

QWidget* SidebarLibrarySlots::makeWatermarksPage(TimelineViewModel& model, QWidget* parent) {
    if (const auto& maker = watermarksPageMaker())
        if (QWidget* page = maker(model, parent))
            return page;
    return emptySlot("watermarksPageSlot", parent);
}

} // namespace qv
