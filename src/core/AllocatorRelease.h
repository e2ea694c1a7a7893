#pragma once
// How the C library's allocator keeps memory the program has freed, and giving it back.
//
// Each thread that allocates may get an arena of its own; memory freed in a thread's arena stays
// with that arena, and giving free memory back to the system (a trim) returns only part of it
// there. A project's decoders, thumbnails and workers allocate on many threads, so a start page
// after a few closed projects held hundreds of MB that nothing used.

// Keeps the allocator to a few arenas; called once at start, before any thread starts.
void KeepFewAllocatorArenas();
// Hands the memory the allocator holds free back to the system (after a project was freed).
void ReturnFreeMemoryToSystem();
