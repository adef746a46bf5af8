// Large pages for the arrays of big models, as a program's own choice.
//
// Loading a model of a hundred megabytes writes a few hundred megabytes of
// fresh memory; faulting that in 4 KB at a time costs more than decoding it.
// A program that loads big models calls UseLargePagesForModels() once, first
// thing in main, before it allocates much: from then on the C library serves
// arrays of up to 32 MB from its main heap, whose first half gigabyte of
// address space the kernel may back with 2 MB pages (transparent huge pages in
// "madvise" or "always" mode), and keeps freed memory there for the next
// array instead of handing it back at once. Address space that is never
// written costs no memory.
//
// A virtual machine that hands free memory back to its host (free page
// reporting) gives large pages from memory the host must fault in again when
// nothing freed it recently: there the first load after a pause takes two to
// four times as long as one right after another load. Whether small pages then
// do better depends on the host: on some they come from smaller blocks the
// guest kept and win after a pause, on others they lose by twice as much.
//
// It changes how the whole process allocates, which is why the library never
// calls it itself. Where the C library or the kernel offers none of this
// (Windows, other C libraries, builds under a sanitizer's allocator), it does
// nothing; nothing depends on it but speed.
#pragma once

void UseLargePagesForModels();
