#include "tools/synth_cases.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace vok::synth {
namespace {

// One case a line: its weight, age bands ("A1-4", "M6", blank-separated), sexes, slots
// ("codes:types:labs", blank-separated; lists by ","; "_" a blank lab), then the financers,
// fichafams, conditions, ethnicities, batches, identity numbers and care units that replace the drawn
// ones (","-separated, kept as written).
struct CaseLine {
  uint32_t weight;
  const char* ages;
  const char* sexes;
  const char* slots;
  const char* financers = "";
  const char* fichafams = "";
  const char* conditions = "";
  const char* ethnicities = "";
  const char* batches = "";
  const char* dnis = "";
  const char* units = "";
};

constexpr const char* kChildAges = "D1-29 M1-11 A1-4 A5-11";
constexpr const char* kFertileAges = "A15-49 A15-49 A15-49 A10-14 A50-59 A60-70 A8-9";
constexpr const char* kDoseConditions = "NN,NN,NN,CC,CN,RR";

// clang-format off
const CaseLine kCaseLines[] = {
    // Growth controls: the control number against the age band, some not of type D.
    {24, kChildAges, "", "Z001:DDDDDDDDRP:1,1,2,3,4,5,6,7,9,11,12,_"},
    // Pregnancy and child checks paid by the road-accident insurance.
    {4, "A1-4 A12-17 A20-35", "F", "Z001,Z349,Z3491,Z359,Z3591,Z003:D:1,2,_", "4,04"},
    // Anaemia: presumptive with a severity, definitive or repeated without one.
    {8, "M6-11 A1-17 A18-59", "", "D509:DDDRRP:LEV,MOD,SEV,LEV,_,1,N"},
    // Cholera and measles are keyed presumptive only.
    {3, "A1-60", "", "A000,B050:DRPP:_"},
    // Sheets without a history number.
    {3, "A1-80", "", "J069,K021,J00X:D:_", "", "sn,SN, S/N ,S/N,sh,S/H"},
    // Letter lab values situacio does not list, or lists as no longer used.
    {4, "A1-80", "", "J069,J029,B829:DP:XX,ZQ,LX"},
    // Codes of the machine-dependence block.
    {2, "A30-59 A60-99", "", "Z9991,Z9992:D:_"},
    // Sterilisation: under 12 years, up to 29, and after.
    {4, "A5-11 A18-29 A30-45 A30-45", "F", "Z302:D:_,1"},
    // Pap smears: their readings, presumptive or repeated, and in girls.
    {5, "M6-11 A1-9 A25-64 A25-64 A25-64", "F", "88141,Z0141:DDDPR:PC,PV,N,A,_"},
    // Codes for women on men.
    {3, "A15-60", "M", "N771,Z3491:D:_,1"},
    // Iron supplements from 1 month to 4 years.
    {6, "M1-5 M6-11 A1-4", "", "Z298:D:SF1,SF2,SF3,SF4,SF5,VA1,VA2,TA,TA1,1,2,6,12,_"},
    // Early stimulation sessions by age.
    {4, "D1-29 M1-11 A1-3", "", "99411:D:1,2,3,4,6,8"},
    // Breastfeeding mothers, and babies of 6 months.
    {2, "M6 A18-45 A18-45", "F", "Z391:D:_,1"},
    // Deliveries, which only establishments from category I-4 attend.
    {3, "A18-42", "F", "O800,O809,O829,O840:DDP:_"},
    // Prenatal visits beside a Pap reading, some at 60 or older.
    {4, "A18-42 A18-42 A60-65", "F", "Z3491,Z3591,Z3492:D:1,2,3,_ 88141:D:PC"},
    // Visual inspections and their readings.
    {2, "A25-64", "F", "Z0182:D:_,N,A,PC"},
    // Perinatal codes, in newborns and in children.
    {2, "D1-29 A1-5", "", "P599,P071:D:_"},

    // Vaccines, by the ages and doses of the schedule, and outside it.
    {4, "D1-29 D1-29 M1-3 A1", "", "90585:DDDDDDDP:DU,DU,_,1"},
    {3, "D1-28 D1-28 A5-30", "", "90744:DDDDR:_,DU,1,2"},
    {4, "M2-6 M2-6 M7-11 A1-2", "", "90723:DDDDDP:1,2,3,D1,D2,D3,4", "", "", kDoseConditions},
    {3, "M2-11", "", "90712:D:1,D1"},
    {2, "M4-11", "", "90712:D:2,D2", "", "", kDoseConditions},
    {2, "A2-3", "", "90712:D:DA,DDA"},
    {3, "A2-3 A5 A4", "", "90701:D:DA,DU,DDA", "", "", kDoseConditions},
    {3, "A9-13 A9-13 A9-13 A8 A14-20", "FFFFM", "90649:D:1,2,D1,D2"},
    {3, "A2-4", "", "90669:DDDDR:DU,_"},
    {2, "A2-4", "", "90669:D:DU,_ J45X,E41X0,D5081:R:_"},
    {2, "A1-80", "", "Z251:D:_"},

    // Family planning: methods with the quantity in the next slot's lab.
    {6, kFertileAges, "FFFFFFFFFM",
     "Z3003,Z30051,Z30052,58300,Z3043,Z30451,Z3006,11981,Z3008:D:1,2,_,4,5 99402:D:1,2,3,10,28,100,9"},
    // Female condom deliveries, next to another code and alone.
    {3, kFertileAges, "FFFFFM", "Z30091,Z30092,Z30093,Z30094,Z30491,Z30492,Z30493,Z30494:D:_,1,2,3 99402:D:1,2,_"},
    {2, kFertileAges, "F", "Z30091,Z30092,Z30093,Z30094,Z30491,Z30492,Z30493,Z30494:D:_,1,2,5"},
    {2, "A15-49", "F", "Z30051:D:1 99402:D:1"},
    // Inactive and old codes, general counselling.
    {2, kFertileAges, "FFFM", "Z3041,59840,Z3002,Z3000:D:_"},
    {1, "A20-45", "F", "Z306:D:1,2 99402:D:1,20"},
    {3, kFertileAges, "FFFM", "99402:DDDDP:1,2,3,_,4"},

    // Eye health: acuity screening with the other eye's acuity in the next slot.
    {3, "A5-80", "", "99173:D:20,25,30,40,50,70,100,200,400,800,_,15 H521,H522,H520,H527:D:20,30,40,100,_,10"},
    {2, "A40-85", "", "92100:D:N,A,_,1 H400,H409:D:N,A,_"},
    {3, "A5-80", "", "99401,Z488,Z489:D:1,2,3,A,N,_ H520,H521,H522,H527:D:_"},
    {2, "A5-80", "", "Z006:D:SO,SO,_,N H540,H541,H527,99173:D:_,20"},
    {3, "A40-90", "", "H250,H251,H259,H260,H269,H540,H541,H544:DDDRP:DVR,DVC,_,A"},
    {2, "A50-90", "", "66982,66984,66850,66821:D:1,2,3,_,4 H259,H269:D:_"},
    {1, "A30-90", "", "H547:D:_"},
    {1, "M1-11 A1-10", "", "H351:DR:_"},
};
// clang-format on

// clang-format off
// The vaccinations of the immunization reports, drawn for a share of the patients' records on
// a stream of their own: each vaccine by the ages and doses of the schedule, group-dose
// markers "G" on the dose or on another slot, risk groups with a comorbidity typed R, and
// pregnant women with their marker on Z3491.
const CaseLine kVaccineCaseLines[] = {
    {8, "D1-28 D1-28 D1-28 M1-3", "", "90585,Z232:D:_,DU,1,D1 90744,Z246:D:_,DU,1,D1"},
    {10, "M2-6 M2-6 M7-11", "", "90723,Z276:DDDDDP:1,2,3,D1,D2,D3 90713,90712,Z240:D:1,2,3,D1,D2,D3 90681,Z268:D:1,2,D1,D2"},
    {2, "M2-11", "", "90713,Z240:D:1,2,3,D1,D2,D3 Z2061:R:_"},
    {5, "M2-11 A1 A1-4", "", "90669,Z2781,Z251:D:1,2,3,D1,D2,D3,DU"},
    {6, "A1 A1 A1 A4-6", "", "90707,90716,90717,Z243:D:1,2,D1,D2,DU,BU,_"},
    {4, "A1-4 A1-4 A5-6", "", "90701,90712,Z271,Z274:D:DA,DDA,1,2,D1,D2"},
    {12, "M6-11 A1-4 A1-4 A20-59 A60-90 A60-90", "", "90657,Z2511:DDDDDR:DU,DU,1,2,D1,D2,G,_"},
    {6, "A2-59 A60-90", "", "90657,Z2511:D:DU,D1,G B24X,E669,J189,A150,J45X,D5081:R:_"},
    {4, "A5-59 A60-90", "", "90657,Z2511,90669,90708:D:DU,_ Z3491,J189,Z238:D:G,G,_"},
    {5, "A15-45", "F", "90657,90708,90744,Z2511:D:DU,G,1,2,3,_ Z3491:D:G,ST,1,2,_"},
    {3, "A9-13 A9-13 A14-20", "FFFFM", "90649:D:1,2,D1,D2"},
    {3, "A15-60 A15-60 A61-80", "", "90744,90708,90717,Z246:D:1,2,3,DU,G,_"},
};
// clang-format on

// The programme reports' records, drawn only into the tables that ask for them: therapies
// with their kinds and what they treat, family and school activities on their APP sheets,
// diagnoses of every CIE-10 chapter and the capita codes.
const CaseLine kProgrammeCaseLines[] = {
    {6, "A1-80", "", "97810,97811,97813,97814,98925,98940,97124,U900,U902,U903,U904,U905,U906,U907,U908,Z5102:D:_,AUR,CRA,MOX,VEN,1 M545,I10X,E119,F410,M179,J459,N739,G510:DP:_"},
    {4, "A1-80", "", "99344:D:1,2,3,4,5,TA,_"},
    {2, "A1-80", "", "U1254,U1256,C0009:D:5,12,20 U0020:D:_,AD,VIF", "", "APP136XXXX,APP140XXXX,APP151XXXX,APP108XXXX"},
    {2, "A5-11", "", "C0009,C0010:D:25,30 U0060:D:_", "", "APP93XXXXX"},
    {8, "A3-11 A12-80", "", "A09X,B99X,C509,D509,E669,F329,G439,H109,I10X,J069,K297,L209,M545,N390,O200,P599,Q359,R51X,S019,T141,V892,W199,X599,Y099:DDDP:_ J00X,K021,E119,F410:DP:_"},
    {6, "A15-49", "F", "Z3491,Z3492,Z3493,Z3591,Z3592,Z3593,Z359:DDDP:4,6,7,2,_ Z298,Z0177,U262:D:SF4,SF1,1,2 Z720:D:PC,G"},
    {4, "M1-11 A1-2 A18-80", "", "Z001,Z298,Z268,Z238,Z017,D509,Z019,88141,U140,R456,Z721,T741,F321:D:2,4,6,11,TA,D2,D3,DNT,_"},
};

// clang-format off
// The vector-borne reports' records, drawn only into tables that ask for them: dengue,
// malaria, leishmaniasis, bartonellosis, Chagas, chikungunya and yellow fever with their
// types and labs, beside the companion activities (smears, samples, amounts, follow-ups).
const CaseLine kVectorBorneCaseLines[] = {
    {8, "D1-29 M1-11 A1-9 A10-19 A20-59 A60-90", "", "A970,A971,A972:DDDPR:_,_,RN,I,A,2 U625,U142:DDP:PCR,_,1,2 U310,U3111:D:1,TA,_"},
    {8, "M1-11 A1-9 A10-19 A20-59 A60-90", "", "B508,B509,B518,B519,B529,B54X:DDDPR:_,_,RP,MLR U2630,U2142,U2143,U263,U212:DDDR:GG,PDR,_ U157:D:12,5,1,_ U310,U3111,U3112:D:1,TA,_"},
    {2, "A1-9 A10-59 A60-90", "", "R509:DDP:MLR,_ U2142,U2630:D:GG,PDR"},
    {5, "A1-9 A10-59 A60-90", "", "B550,B551,B552,B559:DDDRP:RP,_ U2624,U2142:D:FRT,MON,CTV,IGM,IGG,_ U3111,U3112,U310:D:TA,1,_ Z000:D:20,5,_"},
    {2, "A1-9 A10-59 A60-90", "", "A440,A441,A4482,A449:DDDP:_,A,I U310:D:1,TA,_ U142,Y4183:D:_"},
    {3, "A1-9 A10-59 A60-90", "", "B570,B576,B579:DDDPR:RN,_,A,I U310:D:1,TA,_ U142,Y4181:D:_"},
    {2, "A1-9 A10-59 A60-90", "", "A920:DDDPR:SAG,CRO,SEV,AGU,_ U310:D:1,TA,_ U142:D:_"},
    {2, "A1-9 A10-59 A60-90", "", "A950,A951,A959:DDDP:_,A,I U310:D:1,TA,_ U142:D:_"},
};

// The life-stage and nutrition reports' records, drawn only into tables that ask for them:
// adolescents, young and older adults with their checks, counselling, family visits and
// risk codes, nutritional assessments with IMC/PE/TE labs and iron supplements, pregnancies,
// and activity sheets with the prefixes of the activity rows.
const CaseLine kLifeStageCaseLines[] = {
    {6, "A8-9 A10-14 A15-19", "", "U1252,U124,U122,U753,U0034,U516,U140,Z133,99401,Z2781,A00,A011,A013,A020,A080,A082,A083,A084,B70:DDDP:10,TA,1,2,3,TD,_ Z000,U1252:D:TA,10,_"},
    {3, "A10-14 A15-19", "", "U0066,U1258,C0009,C0010:D:TA,IA,FF,CA,5,12", "", "APP100XXXX,APP108XXXX,APP144XXXX,APP146XXXX,APP93XXXXX"},
    {5, "A18-24 A25-29", "", "Z302,Z30051,Z30052,Z30451,Z30452,Z2781,Z133,U510,U2601,U200,U140,D069,Z720,Z721,Z722,Z7172,Z5781,Z305,O800:DDDP:1,10,2,D1,D2,D3,TD,_ Z000,Z305:D:30,1,_"},
    {6, "A60-69 A70-79 A80-95", "MMMFFFF", "U140,Z654,R456,Z133,Z720,Z721,Z722,Z019,Z008,Z125,Z0183,Z0182,Z724,99344,99401,99404,99209:DDDP:VIF,AD,TD,EP,DNT,GC,E,AS,AF,N,A,MVN,_ Z654,R456,Z000,99344:D:_"},
    {6, "M1-11 A1-4 A5-11 A12-17 A18-29 A30-59 A60-90", "", "99209:DDP:1,2,3,_ E669,E660,Z006,Z724,E45X,E344,E46X,Z3491:D:IMC,TE,PE,SEV,LEV,MOD,MU1,MU2,MU3,_"},
    {4, "M1-11 A1-4 A5-11 A12-17 A15-49", "", "Z298,Z359,Z3491:D:SF1,SF2,SF6,SF7,SF8,SF9,TA,C-,AF,VA,_ U8170,Z3491:D:RSM,RSA,RMA,1,_"},
    {2, "A1-90", "", "U800,U801,U802,U803,U109:D:5,12,20,_", "", "APP120XXXX,APP121XXXX,APP98XXXXX"},
};
// The HIV report's records, drawn only into tables that ask for them: STI syndromes and
// etiologies with their CE, PV and ITS labs and the U317 treatment mark, contacts, screening
// and counselling, pregnancies by trimester with the syphilis tests, people with HIV and
// their treatment, newborns, the key-population markers, and mobile-brigade tests of batch
// "VHM"; each of a spread of ethnicities.
constexpr const char* kHivEthnicities = "01,58,56,60,80,81,83,45";
const CaseLine kHivCaseLines[] = {
    {10, "A12-17 A18-29 A30-59 A60-80", "", "A64X6,A64X4,A64X1,A64X5,A64X9,A549,A539,A513,A5271,A590,A599,N72X,B373,B968:DDDR:_,CE,PV,ITS,HSH,TS,TRA,HTS U317,Z202:DDR:1,_,TA,01 Z000:D:TS,HTS,TTS,HSH,TRA,PV,_", "", "", "", kHivEthnicities},
    {5, "A12-17 A15-49", "F", "Z359,Z3491,Z3492,Z3592,Z3593,Z349:D:1,2,3,_ 86592,U2641,Z7172,Z115,86706:D:RP,_,1 A51,A539,A510,U317,U310,O987:DR:1,TA,TAR,_ Z000:D:G,P,_", "", "", "", kHivEthnicities},
    {6, "A12-17 A18-29 A30-59 A60-80", "", "Z7172,Z7173,Z113,Z704,Z5781,Z115,86706,86703,U2652,Z206:D:1,PRA,ELI,VIH,TBC,HB,VXS,_ Z21X1,B24X,Z5181,Z5182,Z5189:DR:1,TA,AB,HSH,TS,_ U310,U3111:D:1,TA,TAR Z000:D:HSH,TRA,TTS,HTS,TS,P,NOV,_", "", "APP0000001,AMS0000001,HC00000001", "NN,CC,RR,NC", kHivEthnicities},
    {4, "A1-11 A12-17 A18-29 A30-59 A60-80", "", "B180,B181,B200,B021,U2653,U316,U130:DDR:_,RP,1,VSX,PV Z21X1,B24X:RD:_,TA U310,U324,Z5189:D:1,TA,VSX", "", "", "", kHivEthnicities},
    {3, "D1-29 M1-3", "", "A509,Z205,Z2061,90744,Z246:D:_,1 U310,Z5186,Z5184,90371,U317:D:TA,1,_", "", "", "", kHivEthnicities},
    {3, "A8-11 A12-17 A18-29 A30-59 A60-80", "", "86703,86780,87342:D:RP,_ Z000:D:HSH,TRA,HTS,TTS", "", "", "", kHivEthnicities, "VHM"},
};

// The health-promotion report's activity sheets (APP93 to APP168) with its activity codes and
// the labs of its code lists, session numbers and participants; counselling at infant ages;
// persons whose lines repeat within a session, most documented, some "SD", "PER5C01..." or blank.
constexpr const char* kPromotionSheets =
    "APP93XXXXX,APP96XXXXX,APP101XXXX,APP108XXXX,APP136XXXX,APP138XXXX,APP141XXXX,APP143XXXX,APP144XXXX,"
    "APP146XXXX,APP149XXXX,APP151XXXX,APP163XXXX,APP165XXXX,APP166XXXX,APP168XXXX";
constexpr const char* kPromotionDnis = "N,N,N,N,N,N,SD,SD,PER5C0100,PER51234,_";
const CaseLine kHealthPromotionCaseLines[] = {
    {8, "A1-90", "", "C0009,C0010,C0021,C0001,C0002,C0003,C0005,C0006,C7001,C7003,C7004,C3151:D:1,2,3,4,TP,TS,IN,IE,_ "
     "U0012,U0031,U0066,U0074,U0089,U0088,U0008,U0064,U0099,U0010,U0086,U0101,U0013:D:5,12,20,1,2,LME,ALI,FSE,COO,VCO,TP,_ "
     "U756,U757,U0012,U0031,U0075,U0089:D:LME,ALI,TA,TP,TS,CDJ,UGL,IE,_", "", kPromotionSheets},
    {6, "D1-29 M1-11 A1-2", "", "C0010:D:LME,ALI,MN,SBU Z000:D:ALI,AE,GL,_ Z359:D:1,2,3,9,_", "", "", "", "", "", kPromotionDnis},
    {3, "D1-29 M1-11 A1", "", "Z762:D:_ 99401:D:1,2,3,4"},
    {3, "A1-90", "", "C0008:DP:1,2,3 U124:D:LMA,HIG,GD,_ U0012,U0031,U0101,U0008:D:_", "", "", "", "", "", kPromotionDnis},
    {2, "A1-90", "", "99344:D:1,2,3 99401:D:1,2,3,TA U0008,U0064:D:_"},
};

// The non-communicable diseases, mental-health and disability reports' records, drawn only
// into tables that ask for them, at establishments of every type as pages fall: nutritional
// and risk assessments; hypertension with its level labs, U310 and the lipid codes, some at
// the care units of the later layout; diabetes with its complications, PC and VAL labs;
// mental-health groups (F, X and Y codes) by condition, abuse of minors at unit 303805,
// first psychological visits and programme checks; rehabilitation beside condition codes,
// 99344 with its visit numbers; and the activity sheets of the three reports.
constexpr const char* kAdultAges = "A5-11 A12-17 A18-29 A30-39 A40-59 A40-59 A60-90 A60-90";
constexpr const char* kNcdUnits = "302701,300201,303408,303008,303101,301001";
constexpr const char* kMentalAges = "D1-29 M1-11 A1-4 A5-9 A10-11 A12-14 A15-17 A18-24 A25-29 A30-39 A40-59 A60-79 A80-95";
const CaseLine kNcdCaseLines[] = {
    {6, kAdultAges, "", "Z019,Z013,U262,U8170,99401:DDDDDP:DNT,DNT,N,A,IMC,RSM,RSA,RMA,_ "
     "E660,E669,E6691,E6692,E6693,E65X,Z720,Z721,Z723,Z724,Z833,Z834,Z006,E785,R739,R730,Z783,Z784:D:_,_,IMC,TE,DNT "
     "E669,E660,Z006,E440,E43X,E344,E45X,E46X,E46X1,E46X2,E46X3,E6692,E6693:D:IMC,IMC,TE,SEV,_"},
    {8, kAdultAges, "", "I10X,I110,I119,I120,I129,I130,I139,R030,I499,I500,I509,I200,I209,H350,Z136:DDDRRP:BAJ,MOD,ALT,MA,PC,URG,EMG,_ "
     "U310:DDR:1,1,PC,_ E780,E781,E782,E783,E784,E785,E786,E788,E789,93000,I10X:DDR:_,_,BAJ,PC"},
    {3, kAdultAges, "", "I10X,I120,I129,I110,I119,H350,I619,I629,I639,I64X:DDR:_,PC U310:D:1,_ 93000,I10X:D:_",
     "", "", "", "", "", "", kNcdUnits},
    {6, kAdultAges, "", "E109,E119,E129,E139,E149,E102,E103,E104,E105,E107,E108,E112,E113,E114,E115,E117,E118,E122,"
     "E123,E124,E125,E127,E128,E132,E133,E134,E135,E137,E138,E142,E143,E144,E145,E147,E148,E130,E136,O244,O249:DDDRRP:PC,VAL,_,_ "
     "U310:DR:1,PC,_ E160,E161,E162,R739,I10X,A150,F400,F410,F420,E069:D:_"},
    {2, kAdultAges, "", "E109,E119,E139,E149,E130,E135:R:PC,VAL,_ U310:D:1,_", "", "", "", "", "", "", kNcdUnits},
    {2, "A1-90", "", "C0009,C0010,C0012:D:5,12,20,25,_ U0050,U0051:D:_", "", "APP100XXXX"},
    {8, kMentalAges, "", "R456,T748,T749,Y068,Y070,Y073,Y079,F204,F251,F313,F320,F321,F329,F330,F339,F100,F102,Y909,Y919,"
     "F110,F120,F140,F170,F190,X609,X619,X649,X709,X809,X849,F064,F409,F410,F412,F419,F606,F930,F239,F28X,F29X,F900,"
     "F910,Y062,F500,F509:DDDDPR:_ 99344,Z654,U140:D:1,1,2,_", "", "", "NN,NN,RR,CC,CN,NC"},
    {3, kMentalAges, "", "U140,R456,Z721,Z720,Z722,Z654,Z133:DDDP:VIF,TD,AD,EP,_ U140,Z133:D:TD,EP,_"},
    {2, "D1-29 M1-11 A1-4 A5-9 A10-11 A12-14 A15-17 A18-20", "", "T741,T743,T742,T740,Y061,Y062:DDP:_", "", "",
     "NN,RR,CC,CN", "", "", "", "303805"},
    {2, "A8-9 A10-11 A12-14 A15-17", "", "U100,Z734,U1252,U1258:D:1,2,3,4,5,6,7,TA,10,_ U1252,U1258:D:1,7,TA,10,_"},
    {2, "A1-90", "", "C0009,C0008:D:5,12,20,_ U0066:D:IA,CA,TA,FF,VIF,TD,AD,EP,IS,OTR", "",
     "APP146XXXX,APP146XXXX,APP100XXXX,APP93XXXXX"},
    {6, "D1-29 M1-11 A1-11 A12-17 A18-29 A30-59 A60-90", "", "Z501,Z507,Z508,Z509,97799,97001,97113,97802,92507,97010:DDP:_,1 "
     "Z501,97113,97001,97010,Z0274,Z0275:D:_ "
     "S140,G834,M480,G320,A800,C720,G951,T812,G114,G360,G041,A178,B690,S240,S342,G35X,Q059,Q069,G050,B941,B91X,Z894,"
     "T053,Q720,S780,S880,S980,Z890,T050,Q710,S480,S580,S680,G120,G712,G710,G700,G729,G731,M501,M511,G510,G560,M545,"
     "Q650,Q660,Q675,Q759,P941,F83X,F88X,M224,M170,M160,M150,M190,M479,I639,I64X,I619,I678,G809,G20X,G219,Q909,M419,"
     "M402,M911,H913,H910,H903,H919,H540,F801,R470,R478,Z558,F819,F900,F82X,F700,F799,F840,G311,F03X,F209,F069,F319,G309:DDDP:_"},
    {3, "M1-11 A1-11 A12-17 A18-29 A30-59 A60-90", "", "H910,H911,H912,H913,H919,F801,Z558,Z736,H903,H540,R470,F819,F900,"
     "F700,F840,G311,F03X,F209,F069,F319,G309:DDP:_ 99344:D:1,2,3,4,5,12,A,_ Z0274,Z0275,97113:D:_"},
    {1, "A1-90", "", "99401:D:1,1,2 Z000,U0013:D:DIS,DIS,_"},
    {2, "A1-90", "", "U124:D:5,12,20 U0013,U0013,U0013,U0012,U0031,U0066,U0097,U0099:D:MR,1,2,_", "",
     "APP100XXXX,APP138XXXX"},
    {2, "A1-90", "", "C0001,C0004,C7003,C0002:D:5,12,20,1 U0013:D:COO,FSE,FO,PP,PSA,FEV,IN,TP,TS,TE", "",
     "APP101XXXX,APP96XXXXX,APP93XXXXX"},
    {2, "A1-90", "", "C7001,C7003,C0005:D:1,2,3 U0013:D:IN,TP,TS,TE,1,2,_", "",
     "APP96XXXXX,APP93XXXXX,APP144XXXX,APP146XXXX"},
};
// clang-format on

// Lab values the cases use that situacio leaves out, and those it marks as no longer used.
constexpr std::string_view kUnlistedLabs[] = {"XX", "ZQ"};
constexpr std::string_view kInactiveLabs[] = {"LX", "PV"};

// diag|descrip|clase|cod_cat|lab ("1": a lab value is required, "2": two)
const std::vector<std::string> kCaseCodeRows = {
    "A000|CÓLERA DEBIDO A VIBRIO CHOLERAE 01, BIOTIPO CHOLERAE|1|A00|",
    "B050|SARAMPIÓN COMPLICADO CON ENCEFALITIS|1|B05|",
    "D5081|ANEMIA POR DEFICIENCIA DE HIERRO SECUNDARIA A INGESTA INSUFICIENTE|1|D50|",
    "E41X0|MARASMO NUTRICIONAL|1|E41|",
    "H250|CATARATA SENIL INCIPIENTE|1|H25|",
    "H251|CATARATA SENIL NUCLEAR|1|H25|",
    "H259|CATARATA SENIL, NO ESPECIFICADA|1|H25|",
    "H260|CATARATA INFANTIL, JUVENIL Y PRESENIL|1|H26|",
    "H269|CATARATA, NO ESPECIFICADA|1|H26|",
    "H351|RETINOPATÍA DE LA PREMATURIDAD|1|H35|",
    "H400|SOSPECHA DE GLAUCOMA|1|H40|",
    "H409|GLAUCOMA, NO ESPECIFICADO|1|H40|",
    "H520|HIPERMETROPÍA|1|H52|",
    "H521|MIOPÍA|1|H52|",
    "H522|ASTIGMATISMO|1|H52|",
    "H527|TRASTORNO DE LA REFRACCIÓN, NO ESPECIFICADO|1|H52|",
    "H540|CEGUERA DE AMBOS OJOS|1|H54|",
    "H541|CEGUERA DE UN OJO, VISIÓN SUBNORMAL DEL OTRO|1|H54|",
    "H544|CEGUERA DE UN OJO|1|H54|",
    "H547|DISMINUCIÓN DE LA AGUDEZA VISUAL, SIN ESPECIFICACIÓN|1|H54|",
    "J45X|ASMA|1|J45|",
    "N771|VAGINITIS, VULVITIS Y VULVOVAGINITIS EN ENFERMEDADES CLASIFICADAS EN OTRA PARTE|1|N77|",
    "O800|PARTO ÚNICO ESPONTÁNEO, PRESENTACIÓN CEFÁLICA DE VÉRTICE|1|O80|",
    "O809|PARTO ÚNICO ESPONTÁNEO, SIN OTRA ESPECIFICACIÓN|1|O80|",
    "O829|PARTO POR CESÁREA, SIN OTRA ESPECIFICACIÓN|1|O82|",
    "O840|PARTO MÚLTIPLE, TODOS ESPONTÁNEOS|1|O84|",
    "P071|OTRO PESO BAJO AL NACER|1|P07|",
    "P599|ICTERICIA NEONATAL, NO ESPECIFICADA|1|P59|",
    "Z003|EXAMEN DEL ESTADO DE DESARROLLO DEL ADOLESCENTE|1|Z00|",
    "Z0141|CITOLOGÍA CERVICAL DE RUTINA|1|Z01|",
    "Z0182|INSPECCIÓN VISUAL DEL CUELLO UTERINO CON ÁCIDO ACÉTICO|1|Z01|",
    "Z251|NECESIDAD DE INMUNIZACIÓN CONTRA LA INFLUENZA|1|Z25|",
    "Z2061|CONTACTO CON Y EXPOSICIÓN AL VIRUS DE LA INMUNODEFICIENCIA HUMANA, MADRE|1|Z20|",
    "Z232|NECESIDAD DE INMUNIZACIÓN CONTRA LA TUBERCULOSIS (BCG)|1|Z23|",
    "Z238|NECESIDAD DE INMUNIZACIÓN SOLO CONTRA OTRA ENFERMEDAD BACTERIANA|1|Z23|",
    "Z240|NECESIDAD DE INMUNIZACIÓN CONTRA LA POLIOMIELITIS|1|Z24|",
    "Z243|NECESIDAD DE INMUNIZACIÓN CONTRA LA FIEBRE AMARILLA|1|Z24|",
    "Z246|NECESIDAD DE INMUNIZACIÓN CONTRA LA HEPATITIS VIRAL|1|Z24|",
    "Z2511|NECESIDAD DE INMUNIZACIÓN CONTRA LA INFLUENZA, DOSIS ESTACIONAL|1|Z25|",
    "Z268|NECESIDAD DE INMUNIZACIÓN CONTRA OTRAS ENFERMEDADES INFECCIOSAS ÚNICAS ESPECIFICADAS|1|Z26|",
    "Z271|NECESIDAD DE INMUNIZACIÓN CONTRA DIFTERIA-TÉTANOS-TOS FERINA COMBINADOS (DPT)|1|Z27|",
    "Z274|NECESIDAD DE INMUNIZACIÓN CONTRA SARAMPIÓN-PAROTIDITIS-RUBÉOLA (SPR)|1|Z27|",
    "Z276|NECESIDAD DE INMUNIZACIÓN CONTRA DPT, HEPATITIS B E INFLUENZA TIPO B (PENTAVALENTE)|1|Z27|",
    "Z2781|NECESIDAD DE INMUNIZACIÓN CONTRA EL NEUMOCOCO|1|Z27|",
    "Z298|ADMINISTRACIÓN PROFILÁCTICA DE SUPLEMENTO DE HIERRO|1|Z29|1",
    "Z3000|CONSEJO Y ASESORAMIENTO GENERAL SOBRE ANTICONCEPCIÓN|1|Z30|",
    "Z3002|CONSEJERÍA ANTICONCEPTIVA PREVIA|1|Z30|",
    "Z3003|ANTICONCEPCIÓN ORAL COMBINADA, INICIO|1|Z30|2",
    "Z30051|INYECTABLE TRIMESTRAL, INICIO|1|Z30|2",
    "Z30052|INYECTABLE MENSUAL, INICIO|1|Z30|2",
    "Z3006|IMPLANTE, INICIO|1|Z30|2",
    "Z3008|CONDÓN MASCULINO, INICIO|1|Z30|2",
    "Z30091|CONDÓN FEMENINO, INICIO, ENTREGA 1|1|Z30|2",
    "Z30092|CONDÓN FEMENINO, INICIO, ENTREGA 2|1|Z30|2",
    "Z30093|CONDÓN FEMENINO, INICIO, ENTREGA 3|1|Z30|2",
    "Z30094|CONDÓN FEMENINO, INICIO, ENTREGA 4|1|Z30|2",
    "Z302|ESTERILIZACIÓN|1|Z30|",
    "Z3041|ANTICONCEPCIÓN DE EMERGENCIA|1|Z30|",
    "Z3043|ANTICONCEPCIÓN ORAL COMBINADA, CONTINUACIÓN|1|Z30|2",
    "Z30451|INYECTABLE TRIMESTRAL, CONTINUACIÓN|1|Z30|2",
    "Z30491|CONDÓN FEMENINO, CONTINUACIÓN, ENTREGA 1|1|Z30|2",
    "Z30492|CONDÓN FEMENINO, CONTINUACIÓN, ENTREGA 2|1|Z30|2",
    "Z30493|CONDÓN FEMENINO, CONTINUACIÓN, ENTREGA 3|1|Z30|2",
    "Z30494|CONDÓN FEMENINO, CONTINUACIÓN, ENTREGA 4|1|Z30|2",
    "Z306|IMPLANTE (CÓDIGO ANTIGUO)|1|Z30|2",
    "Z3491|SUPERVISIÓN DE EMBARAZO NORMAL, PRIMER TRIMESTRE|1|Z34|",
    "Z3492|SUPERVISIÓN DE EMBARAZO NORMAL, SEGUNDO TRIMESTRE|1|Z34|",
    "Z359|SUPERVISIÓN DE EMBARAZO DE ALTO RIESGO, SIN OTRA ESPECIFICACIÓN|1|Z35|",
    "Z3591|SUPERVISIÓN DE EMBARAZO DE ALTO RIESGO, PRIMER TRIMESTRE|1|Z35|",
    "Z391|ATENCIÓN Y EXAMEN DE LA MADRE EN PERIODO DE LACTANCIA|1|Z39|",
    "Z488|OTROS CUIDADOS ESPECIFICADOS POSTERIORES A LA CIRUGÍA|1|Z48|",
    "Z489|CUIDADO POSTERIOR A LA CIRUGÍA, NO ESPECIFICADO|1|Z48|",
    "Z9991|DEPENDENCIA DE MÁQUINA CAPACITANTE U OTRO DISPOSITIVO, TIPO 1|1|Z99|",
    "Z9992|DEPENDENCIA DE MÁQUINA CAPACITANTE U OTRO DISPOSITIVO, TIPO 2|1|Z99|",
    "11981|INSERCIÓN DE IMPLANTE ANTICONCEPTIVO|4||2",
    "58300|INSERCIÓN DE DISPOSITIVO INTRAUTERINO|4||2",
    "59840|ASPIRACIÓN MANUAL ENDOUTERINA|4||",
    "66821|DISCISIÓN DE CATARATA SECUNDARIA CON LÁSER|4||1",
    "66850|EXTRACCIÓN DE CRISTALINO POR FACOFRAGMENTACIÓN|4||1",
    "66982|EXTRACCIÓN EXTRACAPSULAR DE CATARATA CON LENTE INTRAOCULAR, COMPLEJA|4||1",
    "66984|EXTRACCIÓN EXTRACAPSULAR DE CATARATA CON LENTE INTRAOCULAR|4||1",
    "88141|CITOPATOLOGÍA CERVICAL O VAGINAL|4||",
    "90649|VACUNA CONTRA EL VIRUS DEL PAPILOMA HUMANO|4||",
    "90669|VACUNA ANTINEUMOCÓCICA CONJUGADA|4||",
    "90701|VACUNA DPT|4||",
    "90712|VACUNA ANTIPOLIOMIELÍTICA ORAL|4||",
    "90723|VACUNA PENTAVALENTE|4||",
    "90657|VACUNA CONTRA LA INFLUENZA|4||",
    "90681|VACUNA CONTRA EL ROTAVIRUS|4||",
    "90707|VACUNA SPR|4||",
    "90708|VACUNA DT ADULTO|4||",
    "90713|VACUNA ANTIPOLIOMIELÍTICA INYECTABLE|4||",
    "90716|VACUNA CONTRA LA VARICELA|4||",
    "90717|VACUNA CONTRA LA FIEBRE AMARILLA|4||",
    "90744|VACUNA CONTRA LA HEPATITIS B PEDIÁTRICA|4||",
    "92100|TONOMETRÍA SERIADA|4||",
    "99173|TAMIZAJE DE AGUDEZA VISUAL|4||",
    "99402|CONSEJERÍA EN PLANIFICACIÓN FAMILIAR|4||1",
    "99411|ESTIMULACIÓN TEMPRANA|4||1",
};

// cod_cat|desc_cat|cod_cap|cod_gru
const std::vector<std::string> kCaseCategoryRows = {
    "E41|MARASMO NUTRICIONAL|04|03",
    "H25|CATARATA SENIL|07|04",
    "H26|OTRAS CATARATAS|07|04",
    "H35|OTROS TRASTORNOS DE LA RETINA|07|05",
    "H40|GLAUCOMA|07|06",
    "H52|TRASTORNOS DE LA ACOMODACIÓN Y DE LA REFRACCIÓN|07|09",
    "H54|CEGUERA Y DISMINUCIÓN DE LA AGUDEZA VISUAL|07|10",
    "J45|ASMA|10|07",
    "N77|ULCERACIÓN E INFLAMACIÓN VULVOVAGINAL EN ENFERMEDADES CLASIFICADAS EN OTRA PARTE|14|08",
    "O80|PARTO ÚNICO ESPONTÁNEO|15|07",
    "O82|PARTO ÚNICO POR CESÁREA|15|07",
    "O84|PARTO MÚLTIPLE|15|07",
    "P07|TRASTORNOS RELACIONADOS CON DURACIÓN CORTA DE LA GESTACIÓN Y CON BAJO PESO AL NACER|16|01",
    "P59|ICTERICIA NEONATAL POR OTRAS CAUSAS Y POR LAS NO ESPECIFICADAS|16|05",
    "Z01|OTROS EXÁMENES ESPECIALES E INVESTIGACIONES EN PERSONAS SIN QUEJAS|21|01",
    "Z20|CONTACTO CON Y EXPOSICIÓN A ENFERMEDADES TRANSMISIBLES|21|02",
    "Z23|NECESIDAD DE INMUNIZACIÓN CONTRA ENFERMEDAD BACTERIANA ÚNICA|21|02",
    "Z24|NECESIDAD DE INMUNIZACIÓN CONTRA CIERTAS ENFERMEDADES VIRALES ÚNICAS|21|02",
    "Z25|NECESIDAD DE INMUNIZACIÓN CONTRA OTRAS ENFERMEDADES VIRALES ÚNICAS|21|02",
    "Z26|NECESIDAD DE INMUNIZACIÓN CONTRA OTRAS ENFERMEDADES INFECCIOSAS ÚNICAS|21|02",
    "Z27|NECESIDAD DE INMUNIZACIÓN CONTRA COMBINACIONES DE ENFERMEDADES INFECCIOSAS|21|02",
    "Z29|NECESIDAD DE OTRAS MEDIDAS PROFILÁCTICAS|21|02",
    "Z35|SUPERVISIÓN DE EMBARAZO DE ALTO RIESGO|21|04",
    "Z39|EXAMEN Y ATENCIÓN DEL POSTPARTO|21|04",
    "Z48|OTROS CUIDADOS POSTERIORES A LA CIRUGÍA|21|05",
    "Z99|DEPENDENCIA DE MÁQUINAS Y DISPOSITIVOS CAPACITANTES, NO CLASIFICADA EN OTRA PARTE|21|08"};

// cod_gru (chapter + group)|desc_gru|cod_cap
const std::vector<std::string> kCaseGroupRows = {
    "0704|TRASTORNOS DEL CRISTALINO|07",
    "0705|TRASTORNOS DE LA COROIDES Y DE LA RETINA|07",
    "0706|GLAUCOMA|07",
    "0709|TRASTORNOS DE LOS MÚSCULOS OCULARES, DE LA ACOMODACIÓN Y DE LA REFRACCIÓN|07",
    "0710|ALTERACIONES DE LA VISIÓN Y CEGUERA|07",
    "1007|ENFERMEDADES CRÓNICAS DE LAS VÍAS RESPIRATORIAS INFERIORES|10",
    "1408|ENFERMEDADES INFLAMATORIAS DE LOS ÓRGANOS PÉLVICOS FEMENINOS|14",
    "1507|PARTO|15",
    "1601|TRASTORNOS RELACIONADOS CON LA DURACIÓN DE LA GESTACIÓN Y EL CRECIMIENTO FETAL|16",
    "1605|TRASTORNOS HEMORRÁGICOS Y HEMATOLÓGICOS DEL FETO Y DEL RECIÉN NACIDO|16",
    "2102|PERSONAS CON RIESGOS POTENCIALES PARA SU SALUD, RELACIONADOS CON ENFERMEDADES TRANSMISIBLES|21",
    "2105|PERSONAS EN CONTACTO CON LOS SERVICIOS DE SALUD PARA PROCEDIMIENTOS ESPECÍFICOS|21",
    "2108|PERSONAS CON RIESGOS POTENCIALES PARA SU SALUD, RELACIONADOS CON SU HISTORIA PERSONAL|21"};

const std::vector<std::string> kCaseChapterRows = {"16|CIERTAS AFECCIONES ORIGINADAS EN EL PERIODO PERINATAL"};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    out.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

int number(std::string_view text) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) throw std::logic_error("bad case age " + std::string(text));
  return n;
}

AgeBand age_band(std::string_view text) {
  const size_t dash = text.find('-');
  const int low = number(text.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
  return {text[0], low, dash == std::string_view::npos ? low : number(text.substr(dash + 1))};
}

CaseSlot case_slot(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() != 3 || parts[1].empty()) throw std::logic_error("bad case slot " + std::string(text));
  CaseSlot slot{split(parts[0], ','), parts[1], split(parts[2], ',')};
  for (std::string_view& lab : slot.labs)
    if (lab == "_") lab = {};
  return slot;
}

CheckedCase parse(const CaseLine& line) {
  CheckedCase c{line.weight,          {}, line.sexes, {}, split(line.financers, ','), split(line.fichafams, ','),
                split(line.conditions, ','), split(line.ethnicities, ','), split(line.batches, ','),
                split(line.dnis, ','), split(line.units, ',')};
  for (std::string_view band : split(line.ages, ' ')) c.ages.push_back(age_band(band));
  for (std::string_view slot : split(line.slots, ' ')) c.slots.push_back(case_slot(slot));
  return c;
}

template <size_t N>
std::vector<CheckedCase> parse_all(const CaseLine (&lines)[N]) {
  std::vector<CheckedCase> out;
  for (const CaseLine& line : lines) out.push_back(parse(line));
  return out;
}

}  // namespace

const std::vector<CheckedCase>& checked_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kCaseLines);
  return cases;
}

const std::vector<CheckedCase>& vaccine_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kVaccineCaseLines);
  return cases;
}

const std::vector<CheckedCase>& programme_cases() {
  static const std::vector<CheckedCase> cases = [] {
    std::vector<CheckedCase> out;
    for (const CaseLine& line : kProgrammeCaseLines) out.push_back(parse(line));
    return out;
  }();
  return cases;
}

const std::vector<CheckedCase>& vector_borne_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kVectorBorneCaseLines);
  return cases;
}

const std::vector<CheckedCase>& life_stage_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kLifeStageCaseLines);
  return cases;
}

const std::vector<CheckedCase>& hiv_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kHivCaseLines);
  return cases;
}

const std::vector<CheckedCase>& health_promotion_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kHealthPromotionCaseLines);
  return cases;
}

const std::vector<CheckedCase>& ncd_cases() {
  static const std::vector<CheckedCase> cases = parse_all(kNcdCaseLines);
  return cases;
}

const std::vector<std::string>& checked_case_code_rows() { return kCaseCodeRows; }
const std::vector<std::string>& checked_case_category_rows() { return kCaseCategoryRows; }
const std::vector<std::string>& checked_case_group_rows() { return kCaseGroupRows; }
const std::vector<std::string>& checked_case_chapter_rows() { return kCaseChapterRows; }

bool lab_left_out_of_situacio(std::string_view lab) {
  return std::ranges::find(kUnlistedLabs, lab) != std::end(kUnlistedLabs);
}

std::string_view lab_state(std::string_view lab) {
  return std::ranges::find(kInactiveLabs, lab) == std::end(kInactiveLabs) ? "A" : "I";
}

}  // namespace vok::synth
