#pragma once

namespace ordal {

// Thrown by the BIFF8 readers for data that ends early or announces impossible sizes; the
// workbook reader turns it into the file's damaged-workbook message.
struct Biff8Damage {};

}  // namespace ordal
