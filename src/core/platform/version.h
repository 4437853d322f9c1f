// The program's version, as the About box and --version give it.
#pragma once

constexpr const char* TarvelinVersion = "0.2.0";
