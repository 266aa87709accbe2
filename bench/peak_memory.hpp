#pragma once

/// The process's peak resident memory so far, in kilobytes (the peak working set on Windows).
long peakResidentKilobytes();
