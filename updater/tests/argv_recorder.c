/* Writes its arguments, one per line, to the file named by QNX_ARGV_RECORD: what a relaunched
   product would have received. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char* argv[])
{
    const char* path = getenv("QNX_ARGV_RECORD");
    FILE* file = path != NULL ? fopen(path, "w") : NULL;
    if (file == NULL)
        return 2;
    for (int i = 1; i < argc; ++i)
        fprintf(file, "%s\n", argv[i]);
    fclose(file);
    return 0;
}
