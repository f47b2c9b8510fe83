/*
 * Finds the edition whose program name matches exactly, else returns nullptr.
 */
#include "editions/Edition.h"

const TEdition* FindEdition(std::string_view programName) {
    for (const TEdition* e : AllEditions)
        if (e->ProgramName == programName) return e;
    return nullptr;
}
