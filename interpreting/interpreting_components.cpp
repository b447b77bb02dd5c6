/*
 * Puts four component types into the registry, each under a string paired with the type's own
 * describe function.
 */
#include "interpreting/interpreting_components.h"

#include "engine/component_type.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/practice_report_events.h"
#include "interpreting/pre_vr_events.h"
#include "interpreting/saved_recording_cell_events.h"

namespace rehearse {

void registerInterpretingComponents(ComponentRegistry& registry) {
  registry.add<InterpretingEvents>("InterpretingEvents", &InterpretingEvents::describe);
  registry.add<PreVREvents>("PreVREvents", &PreVREvents::describe);
  registry.add<PracticeReportEvents>("PracticeReportEvents", &PracticeReportEvents::describe);
  // The string repeats the class name exactly, lower-case first letter included, because scenes
  // find the type by it.
  registry.add<savedRecordingCellEvents>("savedRecordingCellEvents",
                                         &savedRecordingCellEvents::describe);
}

}  // namespace rehearse
