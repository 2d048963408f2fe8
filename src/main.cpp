#include "foundation/Program.h"

int main(int argc, char **argv)
{
    return MolvexMain(argc, argv);
}
