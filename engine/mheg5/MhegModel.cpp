/*
 * Frees a decoded group field by field and puts its plain fields back to the defaults that
 * MhegModel.h declares. A field added to MhegGroup needs a line here too, or its old value
 * outlives the release.
 */
#include "engine/mheg5/MhegModel.h"

namespace orv::mheg5 {

// Assigning a fresh object frees the old one's storage (clear() would keep a vector's capacity).
template <class T>
static void reset(T& field) {
    field = T{};
}

void releaseMhegGroup(MhegGroup& group) {
    reset(group.items);
    reset(group.identifier);
    reset(group.standardIdentifier);
    group.standardVersion = 1;
    reset(group.objectInformation);
    group.hasOnStartUp = false;
    reset(group.onStartUp);
    group.hasOnCloseDown = false;
    reset(group.onCloseDown);
    group.originalGroupCachePriority = 127;
    group.inputEventRegister = 0;
    reset(group.sceneCoordinateSystem);
    group.movingCursor = false;
}

void releaseApplicationFields(MhegGroup& group) {
    group.hasOnSpawnCloseDown = false;
    reset(group.onSpawnCloseDown);
    group.hasOnRestart = false;
    reset(group.onRestart);
    reset(group.defaultAttributes);
}

void releaseMhegModel(MhegModel& model) {
    releaseMhegGroup(model.group);
    // The kind decides whether the application fields are freed, so it must be read before the
    // next line overwrites it.
    if (model.kind == MhegObjectKind::Application) releaseApplicationFields(model.group);
    model.kind = MhegObjectKind::Application;
}

}  // namespace orv::mheg5
