/* fot_loader_check.c: loads .FOT font resource files through GDI's own font loader
 * (AddFontResourceA) and reports what became of each. Built with mingw-w64 and run
 * under Wine by fot_checks.py.
 *
 *   fot_loader_check.exe load FOT FAMILY [load FOT FAMILY]... [refuse FOT]...
 *
 * "load": the family must be unknown before the .FOT is added (so no font that was
 * there already can answer for it), AddFontResourceA must succeed, and the family
 * must then be enumerated as a TrueType face and be selectable by name.
 * "refuse": AddFontResourceA must fail (the .FOT names a TrueType file that is not
 * there).
 * One line per check on stdout; the exit code is the number of failed checks. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

struct Enumerated {
    const char* family;
    int faces;          /* entries (one per character set) named exactly `family` */
    int trueTypeFaces;  /* of those, the TrueType ones */
};

static int CALLBACK CountFace(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD type,
                              LPARAM data) {
    struct Enumerated* found = (struct Enumerated*)data;
    (void)metric;
    if (strcmp(font->lfFaceName, found->family) == 0) {
        found->faces++;
        if (type & TRUETYPE_FONTTYPE) found->trueTypeFaces++;
    }
    return 1;
}

static struct Enumerated Enumerate(HDC dc, const char* family) {
    struct Enumerated found = {family, 0, 0};
    LOGFONTA wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, family, LF_FACESIZE);
    EnumFontFamiliesExA(dc, &wanted, CountFace, (LPARAM)&found, 0);
    return found;
}

/* The face name that GDI gives a font created by family name: the family itself
 * when a face of it is installed, otherwise whatever GDI substitutes. */
static void SelectedFace(HDC dc, const char* family, char* face, int size) {
    HFONT font = CreateFontA(-24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, family);
    HGDIOBJ old = SelectObject(dc, font);
    face[0] = 0;
    GetTextFaceA(dc, size, face);
    SelectObject(dc, old);
    DeleteObject(font);
}

static int CheckLoad(HDC dc, const char* fot, const char* family) {
    struct Enumerated before = Enumerate(dc, family);
    if (before.faces) {
        printf("FAIL %s: family \"%s\" is known before the .FOT is added (%d entries)\n", fot,
               family, before.faces);
        return 1;
    }
    int added = AddFontResourceA(fot);
    if (added == 0) {
        printf("FAIL %s: AddFontResourceA gave 0 (error %lu)\n", fot, GetLastError());
        return 1;
    }
    struct Enumerated after = Enumerate(dc, family);
    if (after.trueTypeFaces == 0) {
        printf("FAIL %s: AddFontResourceA gave %d, but no TrueType face of \"%s\" is "
               "enumerated (%d entries of other types)\n",
               fot, added, family, after.faces);
        return 1;
    }
    char face[LF_FACESIZE];
    SelectedFace(dc, family, face, sizeof face);
    if (strcmp(face, family) != 0) {
        printf("FAIL %s: a font created as \"%s\" comes out as \"%s\"\n", fot, family, face);
        return 1;
    }
    printf("ok   %s: \"%s\" absent before, AddFontResourceA gave %d, then enumerated as "
           "TrueType (%d character sets)\n",
           fot, family, added, after.trueTypeFaces);
    return 0;
}

static int CheckRefuse(const char* fot) {
    int added = AddFontResourceA(fot);
    if (added != 0) {
        printf("FAIL %s: AddFontResourceA gave %d, expected 0\n", fot, added);
        return 1;
    }
    printf("ok   %s: AddFontResourceA gave 0\n", fot);
    return 0;
}

int main(int argc, char** argv) {
    HDC dc = CreateCompatibleDC(NULL);
    int failed = 0, checks = 0;
    if (!dc) {
        printf("FAIL CreateCompatibleDC (error %lu)\n", GetLastError());
        return 1;
    }
    for (int i = 1; i < argc;) {
        if (strcmp(argv[i], "load") == 0 && i + 2 < argc) {
            failed += CheckLoad(dc, argv[i + 1], argv[i + 2]);
            i += 3;
        } else if (strcmp(argv[i], "refuse") == 0 && i + 1 < argc) {
            failed += CheckRefuse(argv[i + 1]);
            i += 2;
        } else {
            printf("FAIL bad arguments at \"%s\"\n", argv[i]);
            DeleteDC(dc);
            return 1;
        }
        checks++;
    }
    if (checks == 0) {
        printf("FAIL nothing to check\n");
        failed = 1;
    }
    DeleteDC(dc);
    fflush(stdout);
    return failed;
}
