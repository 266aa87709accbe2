// Compiled only to make the precompiled header that other targets include.
