// The benchmark groups; main registers them once the documents are ready.
#pragma once

void RegisterStoreBenchmarks();
void RegisterScreenBenchmarks();
void RegisterExportBenchmarks();
void RegisterCheckBenchmarks();
void RegisterSearchBenchmarks();
void RegisterTermBenchmarks();
void RegisterLspBenchmarks();
void RegisterSourceOutlineBenchmarks();
