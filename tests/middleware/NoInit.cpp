// A loadable module that lacks the initialiser a manager looks for.
extern "C" int NoInitVersion()
{
  return 1;
}
