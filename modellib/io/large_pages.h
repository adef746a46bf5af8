// Large pages for the arrays of big models, as a program's own choice, and
// the storage every model array comes from.
//
// Loading a model of a hundred megabytes writes a few hundred megabytes of
// fresh memory; faulting that in 4 KB at a time costs more than decoding it.
// A program that loads big models calls UseLargePagesForModels() once, early
// in main: from then on the model arrays of 64 KB or more (the file's bytes,
// a mesh's TDynArray) come from mappings that start on a 2 MB boundary and
// are advised for 2 MB pages (transparent huge pages in "madvise" or "always"
// mode): an array of 8 MB or more is a mapping of its own, smaller ones are
// cut in turn from shared 32 MB chunks. A mapping goes back to the system as
// soon as its array, or the last array of its chunk, is freed. Nothing else
// in the process changes how it allocates, so a long-running program (an
// editor, a batch converter) can make the call: what it loads and frees is
// given back. Space freed inside a chunk that still holds arrays is cut
// again for the next arrays that fit: a program that gives up part of a model
// it still holds (an export freeing the arrays it does not read) has that
// memory for its next arrays without faulting in more.
//
// A virtual machine that hands free memory back to its host (free page
// reporting) gives large pages from memory the host must fault in again when
// nothing freed it recently: there the first load after a pause takes two to
// four times as long as one right after another load. Whether small pages then
// do better depends on the host: on some they come from smaller blocks the
// guest kept and win after a pause, on others they lose by twice as much.
//
// Where the kernel offers none of this (Windows, builds under a sanitizer's
// allocator, which must see every array to check it), the call does nothing;
// nothing depends on it but speed.
#pragma once

#include <cstddef>

void UseLargePagesForModels();

// Storage for `bytes` bytes of a model array, aligned for any fundamental
// type (and, for a big array after UseLargePagesForModels, to 2 MB). Throws
// std::bad_alloc when there is none. Freed only by FreeModelArray, with the
// same size.
void* AllocateModelArray(std::size_t bytes);
void FreeModelArray(void* data, std::size_t bytes) noexcept;
