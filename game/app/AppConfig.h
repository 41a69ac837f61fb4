#pragma once
// The app's publishing identity: store title, package id, store links and ad identifiers. Each is
// a build setting with the default below; a build gives its own with a compiler definition of the
// macro (for example -DBLOCKGRIN_PACKAGE_ID="com.example.tiles"), or through the CMake cache
// variables of the same names.
//
// The ad identifiers are scrambled base64 text (the framework's V1 form): 32 and 56 characters.

#ifndef BLOCKGRIN_STORE_TITLE
#define BLOCKGRIN_STORE_TITLE "Blockgrin"
#endif

#ifndef BLOCKGRIN_PACKAGE_ID
#define BLOCKGRIN_PACKAGE_ID "com.blockgrin.tiles"
#endif

// The store page; it must contain "details?id=" followed by the package id.
#ifndef BLOCKGRIN_STORE_URL
#define BLOCKGRIN_STORE_URL "https://play.google.com/store/apps/details?id=" BLOCKGRIN_PACKAGE_ID
#endif

#ifndef BLOCKGRIN_ANDROID_AD_ID
#define BLOCKGRIN_ANDROID_AD_ID "f4tYlZttqL7FiZjQo9u468HF/NkO4xr0"
#endif
#ifndef BLOCKGRIN_ANDROID_AD_SIGNATURE
#define BLOCKGRIN_ANDROID_AD_SIGNATURE "f4tYlZtture8iZrPorHiuvHG/NLeE+/xLAM5DEYiUy4wZkB1SoZdlWk="
#endif

// The other platform's store page and identifiers (handed over, unused on this platform).
#ifndef BLOCKGRIN_IPHONE_STORE_URL
#define BLOCKGRIN_IPHONE_STORE_URL "https://apps.apple.com/app/blockgrin/id0000000000"
#endif
#ifndef BLOCKGRIN_IPHONE_AD_ID
#define BLOCKGRIN_IPHONE_AD_ID "f4tYm6izdLG3icTa4aWy58X40gja5Rvw"
#endif
#ifndef BLOCKGRIN_IPHONE_AD_SIGNATURE
#define BLOCKGRIN_IPHONE_AD_SIGNATURE "f4tYm6izdLG3idbT2KWz6b/51ATgFegh9QM6DhpOJVgwaEV3UYNcYA=="
#endif
